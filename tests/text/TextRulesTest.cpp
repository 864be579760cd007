/*
 * Checks the plain rules behind the text sources and the sender: how a practice-text number maps
 * to a page and line and to the number after it, how random groups are drawn from a character set,
 * and how the sender trims its progress line, turns characters into playable bytes and words the
 * elapsed time. Draws come from a seeded or scripted source, so each case repeats exactly.
 */
#include "text/PracticeTexts.h"
#include "text/RandomGroups.h"
#include "text/TextSending.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <random>

namespace lerno {
namespace {

TEST(PracticeTexts, NumberGivesPageLineAndNextNumber) {
  struct Case {
    int n;
    std::optional<PracticeTextAddress> address;
    int next;
  };
  const Case cases[] = {
      {1, PracticeTextAddress{0, 1}, 2},     {100, PracticeTextAddress{0, 100}, 101},
      {101, PracticeTextAddress{1, 1}, 102}, {948, PracticeTextAddress{9, 48}, 949},
      {949, PracticeTextAddress{9, 49}, 1},  {950, PracticeTextAddress{9, 50}, 1},
      {0, std::nullopt, 1},                  {-5, std::nullopt, -4},
      {951, std::nullopt, 1},                {2000, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(practiceTextAddress(c.n), c.address);
    EXPECT_EQ(nextPracticeTextNumber(c.n), c.next);
  }
  EXPECT_EQ(practicePageFileName(3), QStringLiteral("P3"));
  // Only the exact lower-case word is the fast-mode word: upper case or a leading blank is not.
  EXPECT_TRUE(isFastModeWord(QStringLiteral("qz")));
  EXPECT_FALSE(isFastModeWord(QStringLiteral("QZ")));
  EXPECT_FALSE(isFastModeWord(QStringLiteral(" qz")));
}

// Draws from a seeded generator, as the program's own draws are.
DrawSource seededDraws(unsigned seed) {
  auto engine = std::make_shared<std::mt19937>(seed);
  // Scaling the 32-bit output by 1 / 2^32 keeps draws in [0, 1); the shared_ptr lets each copy of
  // the returned callable advance one engine.
  return [engine] { return (*engine)() * (1.0 / 4294967296.0); };
}

TEST(RandomGroups, SixtyThreeCharactersInGroupsNeverThreeAlike) {
  for (unsigned seed = 1; seed <= 50; ++seed) {
    SCOPED_TRACE(seed);
    const QString text = generateGroups(QStringLiteral("ab"), seededDraws(seed));
    QString letters = text;
    letters.remove(QLatin1Char(' '));
    // Blanks removed, 63 characters remain, whatever the seed.
    EXPECT_EQ(letters.size(), 63);
    EXPECT_EQ(letters.count(QLatin1Char('a')) + letters.count(QLatin1Char('b')), 63);
    EXPECT_FALSE(letters.contains(QLatin1String("aaa")) || letters.contains(QLatin1String("bbb")));
    // Groups hold at most five: a dropped draw makes a group shorter, never longer.
    for (const QString& group : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      EXPECT_LE(group.size(), 5);
  }
}

TEST(RandomGroups, SpaceFollowsEveryFifthDrawDroppedOnesIncluded) {
  // Draw 0 picks position 1 ('a'), 0.01 position 2 ('b'): a a a(dropped) b b | b(dropped) a ...
  const double script[] = {0.0, 0.0, 0.0, 0.01, 0.01, 0.01, 0.0};
  int next = 0;
  // The index wraps at 7, so the script repeats if the generator asks for more draws.
  const QString text = generateGroups(QStringLiteral("ab"), [&] { return script[next++ % 7]; });
  EXPECT_TRUE(text.startsWith(QLatin1String("aabb ")));
  // Positions count round(x * 100) modulo the length, halves to even: 12.5 -> 12, 37.5 -> 38.
  next = 0;
  const double halves[] = {0.125, 0.375};
  const QString fromHalves = generateGroups(QStringLiteral("abc"), [&] { return halves[next++ % 2]; });
  // 12.5 rounds to 12 and 12 mod 3 = 0 gives 'a'; 37.5 rounds to 38 and 38 mod 3 = 2 gives 'c', so
  // the alternating draws spell "acaca" before the first blank.
  EXPECT_TRUE(fromHalves.startsWith(QLatin1String("acaca "))) << fromHalves.toStdString();
}

TEST(RandomGroups, SetWithOneDistinctCharacterEndsWithWhatWasAccepted) {
  // With only 'e' any third draw would make three alike, so the result is just the two accepted
  // before it; repeats in the set or an empty set change nothing.
  EXPECT_EQ(generateGroups(QStringLiteral("e"), seededDraws(7)), QStringLiteral("ee"));
  EXPECT_EQ(generateGroups(QStringLiteral("eee"), seededDraws(7)), QStringLiteral("ee"));
  EXPECT_EQ(generateGroups(QString(), seededDraws(7)), QString());
  // A second character beyond the 101 that can be drawn does not help.
  EXPECT_EQ(generateGroups(QString(101, QLatin1Char('e')) + QLatin1Char('t'), seededDraws(7)),
            QStringLiteral("ee"));
}

TEST(TextSending, ProgressTailAndPlayedBytes) {
  EXPECT_EQ(progressTail(QStringLiteral("ab")), QStringLiteral("ab"));
  const QString hundred = QString(38, QLatin1Char('x')) + QString(62, QLatin1Char('y'));
  // 100 characters in, the last 62 out: the 38 'x' are dropped.
  EXPECT_EQ(progressTail(hundred), QString(62, QLatin1Char('y')));

  struct Case {
    char16_t in;
    char out;
  };
  // Letters become upper case, ASCII and Latin-1 characters such as é keep their byte (0xE9), and
  // characters beyond Latin-1, such as the euro sign or an ideograph, give 0.
  const Case cases[] = {{u'a', 'A'}, {u'Z', 'Z'}, {u'?', '?'}, {u'\r', '\r'}, {u'[', '['},
                        {u'\u00E9', '\xE9'}, {u'\u20AC', 0}, {u'\u4E2D', 0}};
  for (const Case& c : cases)
    EXPECT_EQ(playableByte(QChar(c.in)), c.out) << int(c.in);
  // The editor's paragraph and line separators read as line feeds and a non-breaking space as a
  // blank.
  EXPECT_EQ(plainTextChar(QChar::ParagraphSeparator), QLatin1Char('\n'));
  EXPECT_EQ(plainTextChar(QChar::LineSeparator), QLatin1Char('\n'));
  EXPECT_EQ(plainTextChar(QChar::Nbsp), QLatin1Char(' '));
}

TEST(TextSending, ElapsedTimeText) {
  struct Case {
    std::uint32_t start, end;
    const char* point;
    const char* text;
  };
  // Ticks are milliseconds of a 32-bit counter, shown with four decimals and the given separator:
  // 84250 − 1000 = 83250 ms is 83.2500. On wrapping, 704 − 4294967000 taken modulo 2^32 is 296 +
  // 704 = 1000 ms, so 1.0000.
  const Case cases[] = {
      {1000, 84250, ".", "Time elapsed: 83.2500 seconds"},
      {1000, 84250, ",", "Time elapsed: 83,2500 seconds"},
      {5, 5, ".", "Time elapsed: 0.0000 seconds"},
      {1000, 1007, ".", "Time elapsed: 0.0070 seconds"},
      {4294967000u, 704, ".", "Time elapsed: 1.0000 seconds"}, // the tick counter wrapped
      {0, 4294967295u, ".", "Time elapsed: 4294967.2950 seconds"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(elapsedTimeText(c.start, c.end, QString::fromLatin1(c.point)), QString::fromLatin1(c.text));
}

} // namespace
} // namespace lerno
