/*
 * Turns text into tone edges under a chosen timing, and turns a learner's measured spans into
 * timing figures and a 0 to 100 rating. KeyText keys each character as on and off edges, with a
 * pending gap before each mark. AnalyseTiming sums each kind of span, scales the means by the dit
 * length it finds and passes the result to FistRating. FistRating subtracts a cost for each
 * measured figure.
 */
#include "sending/KeyingTiming.h"
#include "timing/SpeedCalc.h"

#include "platform/Convert.h"
#include "sound/MorseCode.h"

#include <algorithm>
#include <cmath>

namespace lerno {

std::vector<ToneEdge> KeyText(const QString& text, const KeyingStyle& style, std::int64_t start,
                              std::mt19937* random) {
  std::uniform_real_distribution<double> spread(-style.jitter, style.jitter);
  const double endDit = style.endDitLength > 0.0 ? style.endDitLength : style.ditLength;
  std::vector<ToneEdge> edges;
  double now = static_cast<double>(start);
  double pendingGap = 0.0; // dits of silence before the next mark
  // The dit drifts linearly from ditLength at the first character to endDit at the last, so with 5
  // characters the third uses the midpoint; each call draws its own jitter factor.
  const auto length = [&](double dits, qsizetype position) {
    const double share = text.size() > 1 ? static_cast<double>(position) / static_cast<double>(text.size() - 1) : 0.0;
    const double dit = style.ditLength + share * (endDit - style.ditLength);
    return dits * dit * (style.jitter > 0.0 && random ? 1.0 + spread(*random) : 1.0);
  };
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = UpCase(text[i]);
    // The gap is set only after the first mark, so leading blanks add nothing, and a run of blanks
    // sets the same single word gap.
    if (c.isSpace()) {
      if (!edges.empty())
        pendingGap = style.wordGap;
      continue;
    }
    if (!MorseCodeTable::contains(c.unicode()) || c == QLatin1Char(' '))
      continue;
    const std::string_view pattern = MorseCodes[c.unicode()];
    if (pattern.empty())
      continue;
    for (const char symbol : pattern) {
      // For "E T" at 1200-sample dits, E sounds from 0 to 1200, then the word gap of 7 dits puts T
      // at 9600 to 13200.
      now += pendingGap > 0.0 ? length(pendingGap, i) : 0.0;
      edges.push_back({std::llround(now), true});
      now += length(symbol == '-' ? style.dahRatio : 1.0, i);
      edges.push_back({std::llround(now), false});
      pendingGap = 1.0;
    }
    // The 1-dit gap left by the last symbol widens to the character gap; a following blank then
    // replaces it with the word gap.
    if (pendingGap < style.characterGap)
      pendingGap = style.characterGap;
  }
  return edges;
}

namespace {

struct Accumulator {
  int count = 0;
  double sum = 0.0, sumOfSquares = 0.0;
  void Add(double value) {
    ++count;
    sum += value;
    sumOfSquares += value * value;
  }
  double Mean() const { return count ? sum / count : 0.0; }
  // In units of `unit`.
  SpanFigures Figures(double unit) const {
    SpanFigures figures;
    figures.count = count;
    if (count == 0 || unit <= 0.0)
      return figures;
    const double mean = Mean();
    figures.mean = mean / unit;
    if (count >= 2 && mean > 0.0) {
      const double variance = std::max(0.0, sumOfSquares / count - mean * mean);
      figures.variation = std::sqrt(variance) / mean;
    }
    return figures;
  }
};

// Cost of a gap of `ratio` times its ideal: cramped gaps cost in full, stretched ones half.
double GapCost(double ratio) { return ratio < 1.0 ? -std::log(ratio) : 0.5 * std::log(ratio); }

} // namespace

// The ideal length of a span in dits.
double IdealDits(KeyedSpanKind kind) {
  switch (kind) {
  case KeyedSpanKind::Dit: return 1.0;
  case KeyedSpanKind::Dah: return 3.0;
  case KeyedSpanKind::ElementGap: return 1.0;
  case KeyedSpanKind::CharacterGap: return 3.0;
  case KeyedSpanKind::WordGap: return 7.0;
  }
  return 1.0;
}

TimingAnalysis AnalyseTiming(std::span<const KeyedSpan> spans) {
  Accumulator dits, dahs, elementGaps, characterGaps, wordGaps;
  double keyed = 0.0, ideal = 0.0; // samples, dits
  for (const KeyedSpan& span : spans) {
    const double length = static_cast<double>(span.length);
    keyed += length;
    ideal += IdealDits(span.kind);
    switch (span.kind) {
    case KeyedSpanKind::Dit: dits.Add(length); break;
    case KeyedSpanKind::Dah: dahs.Add(length); break;
    case KeyedSpanKind::ElementGap: elementGaps.Add(length); break;
    case KeyedSpanKind::CharacterGap: characterGaps.Add(length); break;
    case KeyedSpanKind::WordGap: wordGaps.Add(length); break;
    }
  }
  TimingAnalysis analysis;
  // The dit length falls back to the element gap, then to a third of the dah; measured also needs
  // a mark, so gaps alone give no analysis.
  analysis.ditLength = dits.count ? dits.Mean() : elementGaps.count ? elementGaps.Mean() : dahs.Mean() / 3.0;
  analysis.measured = (dits.count || dahs.count) && analysis.ditLength > 0.0;
  if (!analysis.measured)
    return analysis;
  // keyed / ideal is the number of samples per ideal dit over the whole run, so spans averaging
  // 1200 samples per dit give DitSamplesAtOneWpm / 1200.
  analysis.speed = DitSamplesAtOneWpm * ideal / keyed;
  analysis.dits = dits.Figures(1.0);
  analysis.dahs = dahs.Figures(analysis.ditLength);
  analysis.elementGaps = elementGaps.Figures(analysis.ditLength);
  analysis.characterGaps = characterGaps.Figures(analysis.ditLength);
  analysis.wordGaps = wordGaps.Figures(analysis.ditLength);
  analysis.fistRating = FistRating(analysis);
  return analysis;
}

int FistRating(const TimingAnalysis& analysis) {
  if (!analysis.measured)
    return 0;
  double rating = 100.0;
  // A ratio needs both of its lengths measured: the dah/dit ratio needs a dit.
  if (analysis.dahs.count && analysis.dits.count)
    rating -= 40.0 * std::abs(std::log(analysis.dahs.mean / 3.0));
  // Without a dit, the dit length is the element gap's mean or a third of the dah's. This gap
  // would then read exactly 1 and the ratio could read exactly 3, so both checks need a dit.
  if (analysis.elementGaps.count && analysis.dits.count)
    rating -= 30.0 * std::abs(std::log(analysis.elementGaps.mean));
  // Character gaps of 2.4 dits, a ratio of 0.8, cost 30 × 0.223, about 6.7; at 3.6 dits, a ratio
  // of 1.2, they cost about 2.7.
  if (analysis.characterGaps.count)
    rating -= 30.0 * GapCost(analysis.characterGaps.mean / 3.0);
  if (analysis.wordGaps.count)
    rating -= 15.0 * GapCost(analysis.wordGaps.mean / 7.0);
  double spread = 0.0;
  int spreads = 0;
  // Kinds measured only once are left out of the mean spread; variations of 0.10, 0.05 and 0.15
  // average 0.10 and cost 12 points.
  for (const SpanFigures* figures : {&analysis.dits, &analysis.dahs, &analysis.elementGaps}) {
    if (figures->count >= 2) {
      spread += figures->variation;
      ++spreads;
    }
  }
  if (spreads)
    rating -= 120.0 * spread / spreads;
  // These variations stay 0 below two gaps, so they cost nothing then.
  rating -= 60.0 * analysis.characterGaps.variation + 30.0 * analysis.wordGaps.variation;
  return static_cast<int>(std::lround(std::clamp(rating, 0.0, 100.0)));
}

} // namespace lerno
