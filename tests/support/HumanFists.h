#pragma once
// Human-like fists for the sending decoder and the fist rating: each mark and gap drawn around
// the fist's own length with a bell-curve (normal) jitter, so that a few spans stray far, as a
// hand's do. Deterministic for a seed. Shared by the tests and the decoder benchmark.
#include "sending/Keyer.h"
#include "sound/MorseCode.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace lerno::fists {

struct Fist {
  const char* name = "";
  double dit = 1.0;           // dits of the speed: a swing fist keys short dits
  double dah = 3.0;           // and long dahs
  double elementGap = 1.0;
  double characterGap[2] = {3.0, 3.0}; // each drawn evenly from this range, then jittered
  double wordGap[2] = {7.0, 7.0};
  double jitter = 0.0;        // standard deviation of each span, a share of its length
  // A hesitation before a character inside a word: how often, and its length range in dits.
  double hesitation = 0.0;
  double hesitationGap[2] = {0.0, 0.0};
};

// The fists of the benchmark and the rating test, from the best to the worst a teacher would
// hear (heavy and swing alike).
inline const std::vector<Fist>& Fists() {
  static const std::vector<Fist> fists = {
      {"ideal"},
      {"slight jitter", 1, 3, 1, {3, 3}, {7, 7}, 0.05},
      {"typical", 1, 3.2, 0.9, {3.3, 3.3}, {7.5, 7.5}, 0.10},
      {"heavy", 1, 2.5, 0.71, {2.5, 2.5}, {7, 7}, 0.10},
      {"swing", 0.85, 3.2, 1.15, {3, 3}, {7, 7}, 0.10},
      {"beginner", 1, 3, 1, {5, 9}, {14, 24}, 0.12},
      {"hesitant", 1, 3, 1, {3, 3}, {7, 7}, 0.25, 0.3, {4, 12}},
  };
  return fists;
}

// Further fists the decoder meets: cramped and spacious gaps, and jitter alone.
inline const std::vector<Fist>& DecoderOnlyFists() {
  static const std::vector<Fist> fists = {
      {"cramped 2.0", 1, 3, 1, {2.0, 2.0}, {5, 5}, 0.08},
      {"cramped 2.25", 1, 3, 1, {2.25, 2.25}, {5.5, 5.5}, 0.08},
      {"cramped 2.5", 1, 3, 1, {2.5, 2.5}, {6, 6}, 0.08},
      {"spacious", 1, 3, 1, {4.5, 4.5}, {10, 10}, 0.08},
      {"jitter 15 %", 1, 3, 1, {3, 3}, {7, 7}, 0.15},
      {"jitter 20 %", 1, 3, 1, {3, 3}, {7, 7}, 0.20},
      {"jitter 25 %", 1, 3, 1, {3, 3}, {7, 7}, 0.25},
  };
  return fists;
}

// The tone edges of `text` keyed with `fist` at `ditLength` samples a dit, from `start`.
// Characters without a pattern are left out; runs of blanks are one word gap.
inline std::vector<ToneEdge> KeyWithFist(const QString& text, const Fist& fist, double ditLength,
                                         std::int64_t start, std::mt19937& random) {
  std::normal_distribution<double> bell(0.0, 1.0);
  std::uniform_real_distribution<double> even(0.0, 1.0);
  // A span never shrinks below a fifth of its length: a hand cannot key a negative time.
  const auto span = [&](double dits) { return dits * ditLength * std::max(0.2, 1.0 + fist.jitter * bell(random)); };
  const auto within = [&](const double (&range)[2]) { return range[0] + (range[1] - range[0]) * even(random); };
  std::vector<ToneEdge> edges;
  double now = static_cast<double>(start);
  enum { None, Character, Word } gap = None;
  for (const QChar c : text.toUpper()) {
    if (c.isSpace()) {
      if (gap != None)
        gap = Word;
      continue;
    }
    if (!MorseCodeTable::contains(c.unicode()) || MorseCodes[c.unicode()].empty())
      continue;
    if (gap == Word)
      now += span(within(fist.wordGap));
    else if (gap == Character)
      now += fist.hesitation > 0.0 && even(random) < fist.hesitation ? span(within(fist.hesitationGap))
                                                                     : span(within(fist.characterGap));
    bool first = true;
    for (const char symbol : MorseCodes[c.unicode()]) {
      if (!first)
        now += span(fist.elementGap);
      first = false;
      edges.push_back({std::llround(now), true});
      now += span(symbol == '-' ? fist.dah : fist.dit);
      edges.push_back({std::llround(now), false});
    }
    gap = Character;
  }
  return edges;
}

} // namespace lerno::fists
