#pragma once
// How alike two characters sound to a listener new to Morse: Rothkopf's (1957) same/different
// judgements of the 26 letters and 10 digits, read from the benchmark's data, and for the
// characters the table lacks (. , ? /) a distance fitted to the table from the edit distance
// of the dot-dash patterns.
#include <QString>
#include <array>
#include <string>
#include <vector>

namespace lerno::learning {

inline constexpr int Characters = 40;
// Where the table is read from; the first line is its source.
std::string rothkopfPath();

struct Similarity {
  // Distance -ln s between the characters of `order` (index by position), 0 on the diagonal;
  // s_ij = sqrt(p_ij p_ji / (p_ii p_jj)) from the table, capped at 1.
  std::array<std::array<double, Characters>, Characters> distance{};
  // The fit for the characters outside the table: distance = intercept + slope x edits.
  double intercept = 0, slope = 0;
};

// Reads the table at `path` for the 40 characters of `order`; throws on a missing file or
// character.
Similarity loadSimilarity(const std::string& path, const QString& order);

} // namespace lerno::learning
