/*
 * Builds the 40-by-40 distance matrix, indexed by position in `order`, from a CSV of
 * same/different percentages. Pairs whose characters both appear in the table take minus the log
 * of their normalised similarity, and those same pairs feed a least-squares line of distance on
 * the edit distance of the Morse patterns. Pairs involving a character missing from the table take
 * their distance from that line.
 */
#include "learning/Similarity.h"

#include "review/Confusability.h"
#include "sound/MorseCode.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace lerno::learning {

std::string rothkopfPath() {
  return std::string(LERNO_BENCH_DATA_DIR) + "/rothkopf.csv";
}

namespace {

// Upper-cases first, so a lower-case character in the order finds the same pattern.
std::string_view patternOf(QChar c) {
  return (MorseCodes[c.toUpper().unicode()]);
}

// Plain comma split with no quoting; a trailing comma yields no empty last cell.
std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream in(line);
  std::string cell;
  while (std::getline(in, cell, ','))
    cells.push_back(cell);
  return cells;
}

} // namespace

Similarity loadSimilarity(const std::string& path, const QString& order) {
  std::ifstream in(path);
  if (!in)
    throw std::runtime_error("cannot read " + path);
  std::string line;
  std::getline(in, line); // the source
  std::getline(in, line);
  const auto header = splitCsv(line);
  std::map<std::pair<char, char>, double> p; // percent "same", row first
  while (std::getline(in, line)) {
    const auto cells = splitCsv(line);
    // Rows whose cell count differs from the header's, such as blank lines, are skipped.
    if (cells.size() != header.size())
      continue;
    for (std::size_t j = 1; j < cells.size(); ++j)
      p[{static_cast<char>(std::tolower(cells[0][0])), static_cast<char>(std::tolower(header[j][0]))}] =
          std::stod(cells[j]);
  }
  // A character counts as present only when its own diagonal cell was read.
  const auto inTable = [&](char c) { return p.count({c, c}) > 0; };

  Similarity result;
  // Least squares of the table's distances on the edit distance of the patterns.
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  std::vector<char> chars;
  for (const QChar c : order)
    chars.push_back(c.toLatin1());
  if (chars.size() != Characters)
    throw std::runtime_error("the order must have 40 characters");
  for (std::size_t i = 0; i < chars.size(); ++i)
    for (std::size_t j = 0; j < chars.size(); ++j) {
      if (i == j)
        continue;
      const char a = chars[i], b = chars[j];
      if (!inTable(a) || !inTable(b))
        continue;
      // Example: p_ab 20, p_ba 30, p_aa 90, p_bb 80 gives sqrt(600/7200) ≈ 0.289, and so a
      // distance of about 1.24.
      const double s = std::min(1.0, std::sqrt(p[{a, b}] * p[{b, a}] / (p[{a, a}] * p[{b, b}])));
      // The floor keeps log finite, capping table distances near 6.9.
      const double d = -std::log(std::max(s, 1e-3));
      result.distance[i][j] = d;
      const double x = review::editDistance(patternOf(order[static_cast<qsizetype>(i)]),
                                    patternOf(order[static_cast<qsizetype>(j)]));
      n += 1, sx += x, sy += d, sxx += x * x, sxy += x * d;
    }
  result.slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  result.intercept = (sy - result.slope * sx) / n;
  for (std::size_t i = 0; i < chars.size(); ++i)
    for (std::size_t j = 0; j < chars.size(); ++j)
      if (i != j && (!inTable(chars[i]) || !inTable(chars[j]))) {
        const double x = review::editDistance(patternOf(order[static_cast<qsizetype>(i)]),
                                      patternOf(order[static_cast<qsizetype>(j)]));
        // Fitted distances are held at 0.05 or more; the diagonal keeps its zero from
        // initialisation.
        result.distance[i][j] = std::max(0.05, result.intercept + result.slope * x);
      }
  return result;
}

} // namespace lerno::learning
