#include "sending/SendingFeedback.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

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
            QStringLiteral(
                "Keyed TEXT for TEST: TE right, S keyed as X, T right. Fist rating 83. Speed 24.0 wpm, "
                "dit 50 ms, spread 0 %; Dah/dit ratio 4.0 (ideal 3), spread 0 %; Element gap 1.0 dits "
                "(ideal 1), spread 0 %; Character gap 3.0 dits (ideal 3), spread 0 %; Word gap not keyed."));
}

TEST(SendingFeedback, WordsWithoutATargetAreDrawnAsKeyed) {
  const auto words = Keyed(QStringLiteral("E"), {1200});
  const WordFeedback feedback = FeedbackOf(QString(), words.at(0));
  EXPECT_EQ(feedback.ideal, feedback.learner);
  EXPECT_EQ(feedback.alignment.marks.size(), 1u);
  EXPECT_EQ(TimingText(feedback.timing),
            QStringLiteral("Speed 12.0 wpm, dit 100 ms\nDah/dit ratio not measured\nElement gap not keyed\n"
                           "Character gap not keyed\nWord gap not keyed"));
  EXPECT_EQ(FeedbackDescription(feedback).left(18), QStringLiteral("Keyed E. Fist rati"));
  EXPECT_EQ(TimingText(TimingAnalysis{}), QStringLiteral("Nothing keyed."));
  const record::SendingRecord row = SendingRecordOf(feedback);
  EXPECT_EQ(row.decoded, QStringLiteral("E"));
  EXPECT_EQ(row.target, QString());
  EXPECT_DOUBLE_EQ(row.wpm, 12);
  EXPECT_EQ(row.rating, 100);
  for (const auto& figure : {row.dahDitRatio, row.elementGap, row.characterGap, row.wordGap, row.ditSpread})
    EXPECT_FALSE(figure.has_value());
}

TEST(SendingFeedback, APauseBeforeAWordIsNoWordGap) {
  // Silences of 7, 21 and 22 dits before the second word: a pause from about three word gaps.
  const struct {
    double gap;
    int wordGaps;
  } cases[] = {{7.0, 1}, {21.0, 1}, {22.0, 0}};
  for (const auto& [gap, wordGaps] : cases) {
    KeyingStyle style{600};
    style.wordGap = gap;
    const auto words = Keyed(QStringLiteral("TEST TEST"), style);
    ASSERT_EQ(words.size(), 2u) << gap;
    const WordFeedback second = FeedbackOf(QStringLiteral("TEST"), words[1]);
    EXPECT_EQ(second.timing.wordGaps.count, wordGaps) << gap;
    EXPECT_EQ(second.learner.front().start, 0) << gap;
  }
}

TEST(SendingFeedback, TheRecordKeepsEveryFigureMeasured) {
  KeyingStyle style{600};
  style.dahRatio = 4.0;
  style.jitter = 0.1;
  std::mt19937 random(3);
  KeyingDecoder decoder(600);
  for (const ToneEdge& edge : KeyText(QStringLiteral("CQ CQ"), style, 0, &random))
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  decoder.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
  const auto words = decoder.TakeWords();
  ASSERT_EQ(words.size(), 2u);
  const WordFeedback feedback = FeedbackOf(QStringLiteral("CQ"), words[1]);
  const record::SendingRecord row = SendingRecordOf(feedback);
  const TimingAnalysis& t = feedback.timing;
  EXPECT_EQ(row.target, QStringLiteral("CQ"));
  EXPECT_EQ(row.decoded, QStringLiteral("CQ"));
  EXPECT_DOUBLE_EQ(row.wpm, t.speed);
  EXPECT_EQ(row.dahDitRatio, t.dahs.mean);
  EXPECT_NEAR(*row.dahDitRatio, 4.0, 0.5);
  EXPECT_EQ(row.elementGap, t.elementGaps.mean);
  EXPECT_EQ(row.characterGap, t.characterGaps.mean);
  EXPECT_EQ(row.wordGap, t.wordGaps.mean);
  EXPECT_EQ(row.ditSpread, t.dits.variation);
  EXPECT_EQ(row.dahSpread, t.dahs.variation);
  EXPECT_EQ(row.elementGapSpread, t.elementGaps.variation);
  EXPECT_FALSE(row.characterGapSpread.has_value()); // one gap between C and Q
  EXPECT_FALSE(row.wordGapSpread.has_value());
  EXPECT_EQ(row.rating, t.fistRating);
  EXPECT_GT(*row.ditSpread, 0.0);
}

} // namespace
} // namespace lerno
