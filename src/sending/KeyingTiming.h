#pragma once
// The timing of keying: keying a text with chosen timing (the ideal marks to compare the
// learner's with, and synthetic learners for tests and benchmarks), and the analysis of a
// learner's keying with its fist rating.
#include "sending/Keyer.h"
#include "sending/KeyingDecoder.h"

#include <QString>

#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace lerno {

struct KeyingStyle {
  double ditLength = 1200.0;   // samples at the start of the text
  double endDitLength = 0.0;   // samples at its end, for a drifting speed; 0 keeps the start's
  double dahRatio = 3.0;       // dits in a dah
  double characterGap = 3.0;   // dits of silence between characters
  double wordGap = 7.0;        // dits of silence between words
  double jitter = 0.0;         // every length times 1 + a uniform draw from [-jitter, jitter]
};

// The tone edges of `text` keyed from sample `start`. Characters without a pattern are left
// out; any run of blanks is one word gap. `random` is needed only for jitter.
std::vector<ToneEdge> KeyText(const QString& text, const KeyingStyle& style, std::int64_t start,
                              std::mt19937* random = nullptr);

// Mean and spread of one kind of span.
struct SpanFigures {
  int count = 0;
  double mean = 0.0;      // dits (samples for the dit itself)
  double variation = 0.0; // coefficient of variation: standard deviation / mean, 0 below two
};

struct TimingAnalysis {
  bool measured = false;   // false when no mark was keyed
  double ditLength = 0.0;  // samples: the mean dit, else the mean element gap, else a third of the mean dah
  // Words per minute from the whole timing: every span against its ideal length in dits, so a
  // short dit with long dahs and gaps does not pass for speed.
  double speed = 0.0;
  SpanFigures dits;        // mean in samples
  SpanFigures dahs;        // mean in dits: the dah/dit ratio, ideally 3
  SpanFigures elementGaps; // dits, ideally 1
  SpanFigures characterGaps; // dits, ideally 3
  SpanFigures wordGaps;    // dits, ideally 7
  int fistRating = 0;      // 0 to 100
};

// Analyses the spans of one word or of any run of words: the rating is fairest over a whole
// attempt, since a word of one character shows neither a ratio nor a spread.
TimingAnalysis AnalyseTiming(std::span<const KeyedSpan> spans);

// The fist rating, 100 for ideal timing:
//   100 - 40 |ln(R / 3)| - 30 |ln E| - 30 g(C / 3) - 15 g(W / 7) - 120 S - 60 Vc - 30 Vw,
// rounded and kept within 0 to 100, where R is the dah/dit ratio, E, C and W the element,
// character and word gaps in dits, g(x) = |ln x| for gaps shorter than ideal and half of it
// for longer ones (stretched gaps slow the text, cramped ones run characters together), S
// the mean coefficient of variation of the dits, dahs and element gaps, and Vc and Vw those of
// the character and word gaps: uneven spacing, a hesitation most of all, makes the text
// hardest to copy. A figure that was not measured (no dah, a single character, ...) costs
// nothing.
int FistRating(const TimingAnalysis& analysis);

} // namespace lerno
