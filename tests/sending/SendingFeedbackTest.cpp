#include "sending/SendingFeedback.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>

namespace lerno {
namespace {

TEST(SendingTarget, GivesTheNormalisedWordsInTurnThenNothing) {
  SendingTarget target(QStringLiteral("  cq\t de  g4xyz "));
  EXPECT_EQ(target.words(), QStringList({"CQ", "DE", "G4XYZ"}));
  EXPECT_EQ(target.take(), QStringLiteral("CQ"));
  EXPECT_EQ(target.next(), QStringLiteral("DE"));
  target.take();
  EXPECT_EQ(target.take(), QStringLiteral("G4XYZ"));
  EXPECT_TRUE(target.done());
  EXPECT_EQ(target.take(), QString());
  EXPECT_TRUE(SendingTarget(QStringLiteral("   ")).done());
}

// The words read from `text` keyed in `style`.
std::vector<DecodedWord> Keyed(const QString& text, const KeyingStyle& style) {
  KeyingDecoder decoder(style.ditLength);
  for (const ToneEdge& edge : KeyText(text, style, 5000))
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  decoder.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
  return decoder.TakeWords();
}

TEST(SendingFeedback, IdealKeyingMatchesTheIdealPictureAndRatesFull) {
  const auto words = Keyed(QStringLiteral("CQ TEST"), {720});
  ASSERT_EQ(words.size(), 2u);
  const WordFeedback cq = FeedbackOf(QStringLiteral("cq"), words[0]);
  EXPECT_EQ(cq.decoded, QStringLiteral("CQ"));
  EXPECT_EQ(cq.alignment.distance, 0);
  EXPECT_EQ(cq.timing.fistRating, 100);
  // C is -.-. : its marks from the first, in samples at 20 wpm.
  ASSERT_EQ(cq.learner.size(), 8u);
  EXPECT_EQ(cq.learner[1], (KeyedMark{2880, 3600}));
  EXPECT_EQ(cq.learner, cq.ideal);

  const WordFeedback test = FeedbackOf(QStringLiteral("TEST"), words[1]);
  EXPECT_EQ(test.decoded, QStringLiteral("TEST"));
  EXPECT_EQ(test.timing.wordGaps.count, 1); // the gap before the word is part of it
  EXPECT_EQ(test.learner, test.ideal);
}

TEST(SendingFeedback, HeavyDahsAreDrawnAgainstIdealMarksAtTheLearnersOwnDit) {
  KeyingStyle heavy{600};
  heavy.dahRatio = 4.0;
  const auto words = Keyed(QStringLiteral("TEXT"), heavy);
  ASSERT_EQ(words.size(), 1u);
  const WordFeedback feedback = FeedbackOf(QStringLiteral("TEST"), words[0]);
  EXPECT_EQ(feedback.decoded, QStringLiteral("TEXT"));
  EXPECT_EQ(feedback.alignment.distance, 1);
  EXPECT_EQ(feedback.alignment.marks[2], (CopyMark{CopyMarkKind::Wrong, QLatin1Char('S'), QLatin1Char('X')}));
  EXPECT_NEAR(feedback.timing.speed, 24, 1e-9);
  // The first T: a dah of four dits keyed, three drawn above it.
  EXPECT_EQ(feedback.learner[0], (KeyedMark{0, 2400}));
  EXPECT_EQ(feedback.ideal[0], (KeyedMark{0, 1800}));
  EXPECT_EQ(feedback.ideal.size(), 6u); // T E S T
  EXPECT_LT(feedback.timing.fistRating, 100);
  EXPECT_EQ(FeedbackDescription(feedback),
            QStringLiteral("Keyed TEXT for TEST: TE right, S keyed as X, T right. Fist rating 83. Speed 24.0 wpm, "
                           "dit 50 ms, spread 0 %; Dah/dit ratio 4.0 (ideal 3), spread 0 %; Element gap 1.0 dits "
                           "(ideal 1), spread 0 %; Character gap 3.0 dits (ideal 3), spread 0 %; Word gap not keyed."));
}

TEST(SendingFeedback, WordsWithoutATargetAreDrawnAsKeyed) {
  const auto words = Keyed(QStringLiteral("E"), {1200});
  const WordFeedback feedback = FeedbackOf(QString(), words.at(0));
  EXPECT_EQ(feedback.ideal, feedback.learner);
  EXPECT_EQ(feedback.alignment.marks.size(), 1u);
  EXPECT_EQ(TimingText(feedback.timing),
            QStringLiteral("Speed 12.0 wpm, dit 100 ms\nDah/dit ratio not keyed\nElement gap not keyed\n"
                           "Character gap not keyed\nWord gap not keyed"));
  EXPECT_EQ(FeedbackDescription(feedback).left(18), QStringLiteral("Keyed E. Fist rati"));
  EXPECT_EQ(TimingText(TimingAnalysis{}), QStringLiteral("Nothing keyed."));
}

TEST(SendingFeedback, MarksShowEachKindWithoutColourToo) {
  const CopyAlignment alignment = AlignCopy(QStringLiteral("A<B"), QStringLiteral("X<&"));
  const QString html = MarksHtml(alignment.marks);
  EXPECT_TRUE(html.contains(QStringLiteral("&lt;")));
  EXPECT_TRUE(html.contains(QStringLiteral("A<sub>X</sub>"))) << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("B<sub>&amp;</sub>"))) << html.toStdString();
  const QString missedExtra = MarksHtml(AlignCopy(QStringLiteral("AB"), QStringLiteral("BC")).marks);
  EXPECT_TRUE(missedExtra.contains(QStringLiteral(">[A]<")));
  EXPECT_TRUE(missedExtra.contains(QStringLiteral("line-through\">C<")));
}

} // namespace
} // namespace lerno
