#include "review/Planner.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

const QDate Today(2026, 12, 17);
const QString Order = QStringLiteral("kmrsu");

// A character last reviewed `daysAgo` with the given stability, and `answers` right answers
// recognised in `dits` each, then `wrong` wrong ones.
CharacterMemory memory(char character, double stability, int daysAgo, int answers = KnownRightAnswers,
                       double dits = 1.5, int wrong = 0) {
  CharacterMemory m;
  m.character = QLatin1Char(character);
  m.clean.memory = MemoryState{stability, 5};
  m.clean.lastReview = Today.addDays(-daysAgo);
  for (int i = 0; i < answers; ++i) {
    m.clean.recent.add(dits);
    m.clean.accuracy.add(true);
  }
  for (int i = 0; i < wrong; ++i)
    m.clean.accuracy.add(false);
  return m;
}
CharacterMemory known(char character) {
  return memory(character, 30, 1);
}

QString characters(const std::vector<PlanItem>& plan) {
  QString s;
  for (const auto& item : plan)
    s += item.introduce ? QLatin1Char('+') : item.character;
  return s;
}

PlanRequest request(const std::vector<CharacterMemory>& memories, bool harden = false, PlanRules rules = {}) {
  PlanRequest r{memories, Today, Order, harden};
  r.rules = rules;
  return r;
}
PlanRules without(bool PlanRules::*rule) {
  PlanRules rules;
  rules.*rule = false;
  return rules;
}

// The first items of a session, before any answer changes a memory.
TEST(Planner, PlansFromSmallHistories) {
  struct Case {
    const char* what;
    std::vector<CharacterMemory> memories;
    int items;
    const char* expected; // '+' introduces the character that follows it
  } cases[] = {
      {"first session: the first two characters of the order, then asked in turn", {}, 6, "++kmkm"},
      {"one character met: a second one before it is asked again", {memory('k', 1, 0, 3, 6, 2)}, 3, "+km"},
      {"all accurate: the next new character, a known one in turn after every three asks",
       {known('k'), known('m')},
       9,
       "+rrrkrrrm"},
      {"due first, lowest recall first, three times each, in turn with a known one between",
       {known('k'), memory('m', 2, 5), memory('r', 2, 20)},
       12,
       "rkmkrkmkrkmk"},
      {"slow but accurate: the next character comes, and the slow one is trained beside it",
       {known('k'), known('m'), memory('r', 30, 1, 6, 5)},
       8,
       "+rsrksrs"},
      {"inaccurate (two wrong of the last eight): no new character; a known one after every three",
       {known('k'), known('m'), memory('r', 30, 1, 6, 5, 2)},
       8,
       "rrrkrrrm"},
      {"the known one mixed in: first one not heard today, then the slowest",
       {memory('k', 30, 0, KnownRightAnswers, 1.9), known('m'), memory('r', 30, 1, 6, 5, 2)},
       8,
       "rrrmrrrk"},
      {"nearly known (fast, too few answers): four asks share one known character",
       {known('k'), memory('m', 30, 1, 4)},
       10,
       "mmmmkmmmmk"},
      {"two inaccurate characters, the nearer to known first, told apart from each other too",
       {known('k'), memory('m', 30, 1, 6, 5, 2), memory('r', 30, 1, 6, 3, 2)},
       5,
       "rmrmk"},
      {"due before learning", {known('k'), memory('m', 30, 1, 4), memory('r', 1, 9)}, 7, "rkrkrkm"},
      {"nothing known: due characters alone", {memory('m', 1, 9)}, 3, "mmm"},
      {"every character known and none new: the lowest recall first",
       {memory('k', 30, 2), memory('m', 30, 9), memory('r', 30, 5), known('s'), known('u')},
       6,
       "mrksum"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, characters(planSession(request(c.memories), c.items)).toStdString()) << c.what;

  // More due characters than a block: the fifth takes the place of the first one done. (With
  // the known character as the only contrast, so that the rotation shows.)
  const std::vector<CharacterMemory> manyDue = {known('k'),         memory('m', 1, 9),  memory('r', 1, 10),
                                                memory('s', 1, 11), memory('u', 1, 12), memory('a', 1, 13)};
  EXPECT_EQ("akukskrkakukskrkakmkmkuks",
            characters(planSession(request(manyDue, false, without(&PlanRules::contrastConfusable)), 25))
                .toStdString());
}

// The character played after the one asked is the one likeliest to be taken for it: from how
// alike listeners new to Morse find them, until the learner's own confusions say otherwise.
TEST(Planner, ConfusablePairsArePlayedTogether) {
  const QString order = QStringLiteral("kmrd");
  const std::vector<CharacterMemory> memories = {memory('k', 30, 1, 6, 5, 2), known('m'), known('r'), known('d')};
  PlanRequest r{memories, Today, order, false};
  // D and K are Rothkopf's third pair; the known one not heard today takes the next turn.
  EXPECT_EQ(QStringLiteral("kkkdkkkm"), characters(planSession(r, 8)));
  const std::vector<Confusion> confusions = {{QLatin1Char('k'), QLatin1Char('r'), 2}};
  r.confusions = confusions;
  EXPECT_EQ(QStringLiteral("kkkrkkkm"), characters(planSession(r, 8)));
  EXPECT_DOUBLE_EQ(3, confusability(r, QLatin1Char('r'), QLatin1Char('k')));
  EXPECT_LT(confusability(r, QLatin1Char('k'), QLatin1Char('m')), ConfusableSimilarity);
  r.rules.contrastConfusable = false; // known ones not heard today only
  EXPECT_EQ(QStringLiteral("kkkmkkkr"), characters(planSession(r, 8)));

  // From the record: the wrong keys that count, whatever their case; not time-outs nor strays.
  std::vector<record::AnswerRecord> rows(5);
  for (auto& row : rows)
    row.sent = QLatin1Char('k');
  rows[0].typed = QLatin1Char('R');
  rows[1].typed = QLatin1Char('r');
  rows[2].timedOut = true;
  rows[3].typed = QLatin1Char('r');
  rows[3].stray = true;
  rows[4].typed = QLatin1Char('k');
  rows[4].correct = true;
  const auto recorded = confusionsOf(rows);
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].sent, QLatin1Char('k'));
  EXPECT_EQ(recorded[0].typed, QLatin1Char('r'));
  EXPECT_EQ(recorded[0].count, 2);
}

// Of the next few characters of the order, the one least like those met comes first.
TEST(Planner, NewCharactersKeepNearNeighboursApart) {
  const QString order = QStringLiteral("kdxmr");
  const std::vector<CharacterMemory> memories = {known('k'), known('a')};
  PlanRequest r{memories, Today, order, false};
  EXPECT_EQ((PlanItem{QLatin1Char('m'), true, std::nullopt}), planSession(r, 1).front()); // not D nor X, like K
  r.rules.spreadNeighbours = false;
  EXPECT_EQ((PlanItem{QLatin1Char('d'), true, std::nullopt}), planSession(r, 1).front());
}

TEST(Planner, AnswerTimeShrinksAsRecognitionSpeedsUp) {
  struct Case {
    int answers;
    double dits;
    int expectedMs;
  } cases[] = {
      {0, 0, 5000},   // nothing yet: the longest
      {4, 1, 5000},   // too few to judge
      {10, 10, 3800},  // 400 ms + 4 x 10 x 60 ms + 1 s
      {10, 20, 5000},  // slow: capped
      {10, 2, 1880},   // 400 ms + 4 x 2 x 60 ms + 1 s
      {10, 0.1, 1500}, // never below the least
  };
  for (const auto& c : cases) {
    const CharacterMemory m = memory('k', 30, 1, c.answers, c.dits);
    EXPECT_EQ(c.expectedMs, answerWindowMs(&m, 400, 20, 5000)) << c.answers << " answers of " << c.dits;
  }
  EXPECT_EQ(5000, answerWindowMs(nullptr, 400, 20, 5000));
  EXPECT_EQ(1000, answerWindowMs(nullptr, 400, 20, 1000));
}

TEST(Planner, NothingToAskGivesAnEmptySession) {
  const std::vector<CharacterMemory> none;
  EXPECT_TRUE(planSession({none, Today, QString(), false}, 5).empty());
  EXPECT_EQ(75, itemsForMinutes(5, 4));
  EXPECT_EQ(1, itemsForMinutes(0.01, 4));
}

TEST(Planner, NextNewCharacterFollowsTheOrder) {
  EXPECT_EQ(QLatin1Char('k'), nextNewCharacter(Order, {}));
  const std::vector<CharacterMemory> met = {known('k'), known('r')};
  EXPECT_EQ(QLatin1Char('m'), nextNewCharacter(Order, met));
  const std::vector<CharacterMemory> all = {known('k'), known('m'), known('r'), known('s'), known('u')};
  EXPECT_FALSE(nextNewCharacter(Order, all));
}

// Answered item by item: the gate opens the moment the last character in use becomes accurate,
// while a character due at the start is still asked its three times though it is known
// again after one answer; the new character is then asked in turn with the one not known.
TEST(Planner, DecidesEachItemFromTheMemoriesAfterTheAnswers) {
  std::vector<CharacterMemory> memories = {known('k'), memory('m', 30, 1, 8, 1.5, 1), memory('r', 1, 9)};
  SessionPlanner planner;
  QString asked;
  const auto answerFast = [&](QChar character) {
    for (auto& m : memories)
      if (m.character == character) {
        m.clean.memory = memoryAfterReview(*m.clean.memory, 0, Grade::Good);
        m.clean.lastReview = Today;
        m.clean.recent.add(1.0);
        m.clean.accuracy.add(true);
      }
  };
  for (int i = 0; i < 11; ++i) {
    const auto item = planner.next(request(memories));
    ASSERT_TRUE(item);
    asked += item->introduce ? QLatin1Char('+') : item->character;
    if (!item->introduce)
      answerFast(item->character);
  }
  EXPECT_EQ(QStringLiteral("rkrkrkm+mss"), asked);
}

TEST(Planner, HardeningInNoise) {
  CharacterMemory week = memory('k', 8, 1);
  CharacterMemory young = memory('m', 5, 1); // known, but for less than a week
  CharacterMemory stepped = memory('r', 20, 1);
  for (int i = 0; i < KnownRightAnswers; ++i)
    stepped.inNoise[0].add(1.0); // known at 20 dB
  const std::vector<CharacterMemory> memories = {week, young, stepped};

  // Each hardened character three times at its step, each followed by a known character in
  // the same noise; 'm' is not hardened yet. Then the next new character, clean.
  const auto hardened = planSession(request(memories, true, without(&PlanRules::contrastConfusable)), 13);
  QString focus;
  std::vector<double> snrs;
  for (std::size_t i = 0; i < 12; i += 2) {
    focus += hardened[i].character;
    snrs.push_back(hardened[i].snrDb.value_or(-99));
    EXPECT_EQ(hardened[i].snrDb, hardened[i + 1].snrDb);
  }
  EXPECT_EQ(QStringLiteral("krkrkr"), focus); // 'k' never reviewed in noise: lowest recall
  EXPECT_EQ((std::vector<double>{20, 10, 20, 10, 20, 10}), snrs);
  EXPECT_EQ((PlanItem{QLatin1Char('s'), true, std::nullopt}), hardened[12]);
  for (const auto& item : planSession(request(memories, false), 13))
    EXPECT_FALSE(item.snrDb);
}

} // namespace
} // namespace lerno::review
