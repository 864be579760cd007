/*
 * Tests AnalyseTiming, which measures keyed spans. It reports the dit length and the speed, the
 * mean and spread in dits of dahs and of each kind of gap, and a fist rating: 100 for ideal keying
 * and 0 when nothing can be measured. Keyed builds spans directly from a layout string with chosen
 * lengths. AnalyseKeying and AnalyseAttempt produce spans the realistic way: they key text with
 * KeyText or with a human fist, read it back with KeyingDecoder, and join the spans of the decoded
 * words. The final test ranks seven fists by their ratings.
 */
#include "sending/KeyingTiming.h"

#include "support/HumanFists.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace lerno {
namespace {

struct Lengths {
  // The defaults are ideal proportions with a 1000-sample dit.
  double dit = 1000, dah = 3000, elementGap = 1000, characterGap = 3000, wordGap = 7000; // samples
};

// Spans from a layout: '.' dit, '-' dah, 'c' character gap, 'w' word gap; element gaps go
// between marks by themselves.
std::vector<KeyedSpan> Keyed(const char* layout, const Lengths& l) {
  std::vector<KeyedSpan> spans;
  // Records whether the previous symbol was a mark, so element gaps are added only between two
  // marks and never next to an explicit gap.
  bool afterMark = false;
  for (const char* p = layout; *p; ++p) {
    const bool mark = *p == '.' || *p == '-';
    if (mark && afterMark)
      spans.push_back({KeyedSpanKind::ElementGap, std::llround(l.elementGap)});
    switch (*p) {
    case '.': spans.push_back({KeyedSpanKind::Dit, std::llround(l.dit)}); break;
    case '-': spans.push_back({KeyedSpanKind::Dah, std::llround(l.dah)}); break;
    case 'c': spans.push_back({KeyedSpanKind::CharacterGap, std::llround(l.characterGap)}); break;
    // Every symbol other than the four listed, not just 'w', becomes a word gap.
    default: spans.push_back({KeyedSpanKind::WordGap, std::llround(l.wordGap)}); break;
    }
    afterMark = mark;
  }
  return spans;
}

TEST(TimingAnalysis, RatesIdealTimingFullAndEachFaultByItsCost) {
  // "w-.-.c--.-" is a word gap, then C and Q.
  const struct {
    const char* name;
    const char* layout;
    Lengths lengths;
    double ratio, elementGap, characterGap, wordGap; // dits
    int rating;
    // For example, the ideal layout is 7 + 11 + 3 + 13 dits, which is 34, and with a 1000-sample
    // dit that is 34000 samples.
    double keyedDits; // the whole keying in samples over its 34 ideal dits: the speed's unit
  } cases[] = {
      {"ideal", "w-.-.c--.-", {}, 3, 1, 3, 7, 100, 34000},
      {"heavy dahs: 100 - 40 ln(4/3)", "w-.-.c--.-", {1000, 4000}, 4, 1, 3, 7, 88, 39000},
      {"clipped element gaps: 100 - 30 ln 2", "w-.-.c--.-", {1000, 3000, 500}, 3, 0.5, 3, 7, 79, 31000},
      {"cramped character gaps: 100 - 30 ln 2", "w-.-.c--.-", {1000, 3000, 1000, 1500}, 3, 1, 1.5, 7, 79, 32500},
      {"stretched gaps cost half: 100 - 15 ln 2 - 7.5 ln 2", "w-.-.c--.-", {1000, 3000, 1000, 6000, 14000},
       3, 1, 6, 14, 84, 44000},
      {"dits run long and dahs short: 100 - 40 ln 1.5 - 30 ln 1.3", "w-.-.c--.-", {1300, 2600, 1000, 3900, 9100},
       2, 10.0 / 13, 3, 7, 76, 35900},
  };
  for (const auto& c : cases) {
    const TimingAnalysis analysis = AnalyseTiming(Keyed(c.layout, c.lengths));
    ASSERT_TRUE(analysis.measured) << c.name;
    EXPECT_DOUBLE_EQ(analysis.ditLength, c.lengths.dit) << c.name;
    // The ideal case gives 14400 * 34 / 34000 = 14.4 wpm. That equals 14400 over its 1000-sample
    // dit, and longer or shorter keying scales the speed down or up.
    EXPECT_DOUBLE_EQ(analysis.speed, 14400 * 34 / c.keyedDits) << c.name;
    EXPECT_DOUBLE_EQ(analysis.dahs.mean, c.ratio) << c.name;
    EXPECT_DOUBLE_EQ(analysis.elementGaps.mean, c.elementGap) << c.name;
    EXPECT_DOUBLE_EQ(analysis.characterGaps.mean, c.characterGap) << c.name;
    EXPECT_DOUBLE_EQ(analysis.wordGaps.mean, c.wordGap) << c.name;
    EXPECT_EQ(analysis.fistRating, c.rating) << c.name;
  }
}

TEST(TimingAnalysis, FiguresNotKeyedCostNothing) {
  // "MOTO": no dit, so the unit is the element gap and the dah ratio is not judged.
  const TimingAnalysis dahsOnly = AnalyseTiming(Keyed("--c---c-c---", {1000, 4000}));
  EXPECT_DOUBLE_EQ(dahsOnly.ditLength, 1000);
  EXPECT_EQ(dahsOnly.fistRating, 100);
  EXPECT_EQ(dahsOnly.wordGaps.count, 0);
  // A lone word gap measures nothing: measured stays false and the rating is 0.
  const TimingAnalysis nothing = AnalyseTiming(Keyed("w", {}));
  EXPECT_FALSE(nothing.measured);
  EXPECT_EQ(nothing.fistRating, 0);
}

// Keying as the learner did it, read by the decoder, then analysed.
TimingAnalysis AnalyseKeying(const QString& text, const KeyingStyle& style) {
  // A fixed seed makes the jitter, and so every figure, repeat from run to run.
  std::mt19937 random(11);
  KeyingDecoder decoder(style.ditLength);
  for (const ToneEdge& edge : KeyText(text, style, 0, &random))
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  // Half the maximum lets every word close without the decoder's time arithmetic overflowing.
  decoder.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
  // The timing is trusted only once the decoder has read the text back exactly, ending with the
  // space after the last word.
  EXPECT_EQ(decoder.Text(), text + QLatin1Char(' '));
  std::vector<KeyedSpan> spans;
  for (const DecodedWord& word : decoder.TakeWords())
    spans.insert(spans.end(), word.spans.begin(), word.spans.end());
  return AnalyseTiming(spans);
}

TEST(TimingAnalysis, SpreadOfUnevenKeyingLowersTheRating) {
  const QString text = QStringLiteral("CQ CQ DE G4XYZ G4XYZ PSE K");
  // A 720-sample dit is 14400 / 720 = 20 wpm.
  const TimingAnalysis even = AnalyseKeying(text, {720});
  EXPECT_NEAR(even.speed, 20, 0.01);
  // Without jitter every dit has the same length, so its variation is exactly 0.
  EXPECT_EQ(even.dits.variation, 0);
  EXPECT_EQ(even.fistRating, 100);
  KeyingStyle unevenStyle{720};
  unevenStyle.jitter = 0.25; // uniform: a coefficient of variation near 0.25 / sqrt 3
  const TimingAnalysis uneven = AnalyseKeying(text, unevenStyle);
  for (const SpanFigures& figures : {uneven.dits, uneven.dahs, uneven.elementGaps, uneven.characterGaps}) {
    EXPECT_GT(figures.variation, 0.1);
    EXPECT_LT(figures.variation, 0.2);
  }
  EXPECT_NEAR(uneven.dahs.mean, 3, 0.3);
  // Spread alone, with the means near ideal, costs roughly 18 to 32 points.
  EXPECT_LE(uneven.fistRating, 82);
  EXPECT_GE(uneven.fistRating, 68);
}

// A whole attempt keyed with a human fist at 12 wpm and read by the decoder, analysed as one.
TimingAnalysis AnalyseAttempt(const fists::Fist& fist, std::uint32_t seed) {
  const QString text = QStringLiteral("CQ CQ DE G4XYZ G4XYZ PSE K. THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG. "
                                      "I AM AT HOME, A RST OF 599 IN PARIS 73 ES GL");
  // 1200 samples per dit gives 12 wpm.
  const double dit = 14400.0 / 12;
  std::mt19937 random(seed);
  KeyingDecoder decoder(dit);
  for (const ToneEdge& edge : fists::KeyWithFist(text, fist, dit, 0, random))
    edge.down ? decoder.KeyDown(edge.at) : decoder.KeyUp(edge.at);
  decoder.AdvanceTo(std::numeric_limits<std::int64_t>::max() / 2);
  std::vector<KeyedSpan> spans;
  for (const DecodedWord& word : decoder.TakeWords())
    spans.insert(spans.end(), word.spans.begin(), word.spans.end());
  return AnalyseTiming(spans);
}

TEST(FistRating, RanksFistsAsATeacherWouldWithTheSpeedFromTheWholeTiming) {
  // Best first; heavy and swing are faults of the same weight, either may lead.
  for (const std::uint32_t seed : {1u, 2u, 3u}) {
    std::vector<int> ratings;
    QString shown;
    for (const fists::Fist& fist : fists::Fists()) {
      const TimingAnalysis analysis = AnalyseAttempt(fist, seed);
      ratings.push_back(analysis.fistRating);
      shown += QStringLiteral("%1 %2 (%3 wpm); ").arg(QLatin1String(fist.name)).arg(analysis.fistRating).arg(analysis.speed, 0, 'f', 1);
      // Only fists with a 3-dit character gap and no hesitation should measure close to the keyed
      // 12 wpm; stretched spacing lowers the speed they measure.
      if (fist.characterGap[0] == 3.0 && fist.hesitation == 0.0) { // no stretched spacing: the speed keyed
        EXPECT_NEAR(analysis.speed, 12.0, 0.6) << fist.name << " seed " << seed;
      }
    }
    // Fists() yields seven fists, best first, and the ranking below relies on that order.
    ASSERT_EQ(ratings.size(), 7u);
    EXPECT_EQ(ratings[0], 100) << shown.toStdString();
    // heavy and swing are simply the lower and higher of ratings 3 and 4. Both must fall below
    // rating 2 and above rating 5, in either order.
    const auto [heavy, swing] = std::minmax(ratings[3], ratings[4]);
    EXPECT_GT(ratings[1], ratings[2]) << shown.toStdString();
    EXPECT_GT(ratings[2], swing) << shown.toStdString();
    EXPECT_GT(heavy, ratings[5]) << shown.toStdString();
    EXPECT_GT(ratings[5], ratings[6]) << shown.toStdString();
  }
}

} // namespace
} // namespace lerno
