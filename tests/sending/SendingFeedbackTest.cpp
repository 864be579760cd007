/*
 * Checks how keyed Morse words are judged. SendingTarget lines each decoded word up with the part
 * of the target text it stands for. FeedbackOf compares one word from KeyingDecoder with its
 * target and gives a character alignment, timing figures, a fist rating, and learner and ideal
 * mark pictures. Keyed turns text into tone edges with KeyText and runs them through the decoder,
 * so the tests cover the whole path from keying to record row. FeedbackDescription, TimingText and
 * SendingRecordOf are checked on the same feedback, each reporting only what the timing analysis
 * measured.
 */
#include "sending/SendingFeedback.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace lerno {
namespace {

// Each case builds a fresh target and matches the keyed words in order, so each match depends on
// what earlier words used up. RSE after MO gets the rest of MORSE, CQDE takes both CQ and DE, and
// in the ee case TTT is set against EE while MMM finds nothing left and gets an empty string.
TEST(SendingTarget, PlacesEachWordKeyedByAligningAllKeyedWithTheWholeTarget) {
  const struct {
    const char* name;
    const char* target;
    QStringList keyed;
    QStringList matched; // what each keyed word is judged against
    bool done;
  } cases[] = {
      {"word by word", "  cq\t de  g4xyz ", {"CQ", "DE", "G4XYZ"}, {"CQ", "DE", "G4XYZ"}, true},
      {"a hesitation inside a word", "morse code is fun", {"MO", "RSE", "CODE", "IS", "FUN"},
       {"MORSE", "RSE", "CODE", "IS", "FUN"}, true},
      {"two words run together", "cq de g4xyz", {"CQDE", "G4XYZ"}, {"CQ DE", "G4XYZ"}, true},
      {"a word left out", "the quick brown fox", {"THE", "BROWN", "FOX"}, {"THE", "BROWN", "FOX"}, true},
      {"a wrong character", "cq test", {"CQ", "TEAT"}, {"CQ", "TEST"}, true},
      {"not yet at the end", "cq test k", {"CQ", "TEST"}, {"CQ", "TEST"}, false},
      {"nothing alike, twice the words keyed", "ee", {"TTT", "MMM"}, {"EE", ""}, true},
      {"nothing to send", "   ", {"CQ"}, {""}, true},
  };
  for (const auto& c : cases) {
    SendingTarget target{QLatin1String(c.target)};
    QStringList matched;
    for (const QString& word : c.keyed)
      matched << target.match(word);
    EXPECT_EQ(matched, c.matched) << c.name;
    // done() is true once the matches have reached the end of the target; "cq test k" leaves K
    // unkeyed, so it stays false.
    EXPECT_EQ(target.done(), c.done) << c.name;
  }
  // words() splits on any whitespace, drops the empty pieces and upper-cases the rest.
  EXPECT_EQ(SendingTarget(QStringLiteral(" cq\t de ")).words(), QStringList({"CQ", "DE"}));
}

// The words read from `text` keyed in `style`.
std::vector<DecodedWord> Keyed(const QString& text, const KeyingStyle& style) {
  KeyingDecoder decoder(style.ditLength);
  // KeyText starts the edges at sample 5000; each down edge opens a mark and each up edge ends it.
  for (const ToneEdge& edge : KeyText(text, style, 5000))
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  // Moving far past the last edge lets the decoder close the last character and word, which only
  // silence can end.
  decoder.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
  return decoder.TakeWords();
}

TEST(SendingFeedback, IdealKeyingMatchesTheIdealPictureAndRatesFull) {
  // A dit of 720 samples is 60 ms at the 12 samples a millisecond used with these tests, which is
  // 20 wpm.
  const auto words = Keyed(QStringLiteral("CQ TEST"), {720});
  ASSERT_EQ(words.size(), 2u);
  const WordFeedback cq = FeedbackOf(QStringLiteral("cq"), words[0]);
  EXPECT_EQ(cq.decoded, QStringLiteral("CQ"));
  EXPECT_EQ(cq.alignment.distance, 0);
  EXPECT_EQ(cq.timing.fistRating, 100);
  // C is -.-. : its marks from the first, in samples at 20 wpm.
  ASSERT_EQ(cq.learner.size(), 8u);
  // Times run from the start of the first mark: C's dah takes 3 × 720 = 2160 samples and is
  // followed by one dit of space, so its dit lies from 2880 to 3600.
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
  // A dit of 600 samples is 50 ms, or 24 wpm. With dahRatio 4, each of the four dahs in TEXT runs
  // one dit long, so 27 ideal dits take 31.
  const auto words = Keyed(QStringLiteral("TEXT"), heavy);
  ASSERT_EQ(words.size(), 1u);
  // TEXT and TEST differ only in the third character, so the edit distance is 1 and mark 2 is an X
  // keyed where S was wanted.
  const WordFeedback feedback = FeedbackOf(QStringLiteral("TEST"), words[0]);
  EXPECT_EQ(feedback.decoded, QStringLiteral("TEXT"));
  EXPECT_EQ(feedback.alignment.distance, 1);
  EXPECT_EQ(feedback.alignment.marks[2], (CopyMark{CopyMarkKind::Wrong, QLatin1Char('S'), QLatin1Char('X')}));
  // The speed from the whole word: 27 ideal dits keyed in 31 of 600 samples.
  EXPECT_NEAR(feedback.timing.speed, 24.0 * 27 / 31, 1e-9);
  // The first T: a dah of four dits keyed, three drawn above it.
  EXPECT_EQ(feedback.learner[0], (KeyedMark{0, 2400}));
  // The ideal picture is drawn at the learner's own dit of 600 samples, so the ideal dah is 3 ×
  // 600 = 1800 while the keyed one is 2400.
  EXPECT_EQ(feedback.ideal[0], (KeyedMark{0, 1800}));
  EXPECT_EQ(feedback.ideal.size(), 6u); // T E S T
  EXPECT_LT(feedback.timing.fistRating, 100);
  // The description names each run of right characters and each wrong one, then the timing
  // figures; 20.9 is 24 × 27 / 31 rounded to a tenth.
  EXPECT_EQ(FeedbackDescription(feedback),
            QStringLiteral(
                "Keyed TEXT for TEST: TE right, S keyed as X, T right. Fist rating 88. Speed 20.9 wpm, "
                "dit 50 ms, spread 0 %; Dah/dit ratio 4.0 (ideal 3), spread 0 %; Element gap 1.0 dits "
                "(ideal 1), spread 0 %; Character gap 3.0 dits (ideal 3), spread 0 %; Word gap not keyed."));
}

TEST(SendingFeedback, WordsWithoutATargetAreDrawnAsKeyed) {
  const auto words = Keyed(QStringLiteral("E"), {1200});
  // An empty target gives nothing to draw an ideal from, so the ideal marks are the keyed ones.
  const WordFeedback feedback = FeedbackOf(QString(), words.at(0));
  EXPECT_EQ(feedback.ideal, feedback.learner);
  EXPECT_EQ(feedback.alignment.marks.size(), 1u);
  // One dit of 1200 samples, 100 ms, gives 12 wpm. A lone E has no dah and no gaps, so those
  // figures are reported as not measured or not keyed, and the dit shows no spread.
  EXPECT_EQ(TimingText(feedback.timing),
            QStringLiteral("Speed 12.0 wpm, dit 100 ms\nDah/dit ratio not measured\nElement gap not keyed\n"
                           "Character gap not keyed\nWord gap not keyed"));
  EXPECT_EQ(FeedbackDescription(feedback).left(18), QStringLiteral("Keyed E. Fist rati"));
  // An analysis with nothing in it is described in one sentence alone.
  EXPECT_EQ(TimingText(TimingAnalysis{}), QStringLiteral("Nothing keyed."));
  const record::SendingRecord row = SendingRecordOf(feedback);
  EXPECT_EQ(row.decoded, QStringLiteral("E"));
  EXPECT_EQ(row.target, QString());
  EXPECT_DOUBLE_EQ(row.wpm, 12);
  EXPECT_EQ(row.rating, 100);
  // Figures that were never measured stay empty in the record rather than being stored as zero.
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
    // In every case the second word's marks start at 0, so the silence before it is not drawn.
    EXPECT_EQ(second.learner.front().start, 0) << gap;
  }
}

TEST(SendingFeedback, TheRecordKeepsEveryFigureMeasured) {
  KeyingStyle style{600};
  style.dahRatio = 4.0;
  // Jitter varies each element's length with draws from the seeded generator, so the spreads are
  // above zero and the same on every run.
  style.jitter = 0.1;
  std::mt19937 random(3);
  KeyingDecoder decoder(600);
  for (const ToneEdge& edge : KeyText(QStringLiteral("CQ CQ"), style, 0, &random))
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  decoder.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
  const auto words = decoder.TakeWords();
  ASSERT_EQ(words.size(), 2u);
  // The second CQ is judged, so the word gap before it is measured.
  const WordFeedback feedback = FeedbackOf(QStringLiteral("CQ"), words[1]);
  const record::SendingRecord row = SendingRecordOf(feedback);
  const TimingAnalysis& t = feedback.timing;
  EXPECT_EQ(row.target, QStringLiteral("CQ"));
  EXPECT_EQ(row.decoded, QStringLiteral("CQ"));
  EXPECT_DOUBLE_EQ(row.wpm, t.speed);
  EXPECT_EQ(row.dahDitRatio, t.dahs.mean);
  // Jitter moves the measured dah ratio away from 4, hence the tolerance.
  EXPECT_NEAR(*row.dahDitRatio, 4.0, 0.5);
  EXPECT_EQ(row.elementGap, t.elementGaps.mean);
  EXPECT_EQ(row.characterGap, t.characterGaps.mean);
  EXPECT_EQ(row.wordGap, t.wordGaps.mean);
  EXPECT_EQ(row.ditSpread, t.dits.variation);
  EXPECT_EQ(row.dahSpread, t.dahs.variation);
  EXPECT_EQ(row.elementGapSpread, t.elementGaps.variation);
  EXPECT_FALSE(row.characterGapSpread.has_value()); // one gap between C and Q
  // A single word gap has no spread either.
  EXPECT_FALSE(row.wordGapSpread.has_value());
  EXPECT_EQ(row.rating, t.fistRating);
  EXPECT_GT(*row.ditSpread, 0.0);
}

} // namespace
} // namespace lerno
