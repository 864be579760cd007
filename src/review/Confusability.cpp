/*
 * Scores how alike two characters sound, from 0 to 1. priorSimilarity folds both characters to
 * lower case, returns 1 for the same character, and looks up letters and digits in the fixed pair
 * table. For any other characters it compares their dot-dash patterns with editDistance, a
 * Levenshtein distance over two strings. The table and its two helpers stay local to this file.
 */
#include "review/Confusability.h"

#include "sound/MorseCode.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace lerno::review {
namespace {

// One unordered pair of the table. Each pair is listed once, so a lookup has to try both orders.
struct Pair {
  char a, b;
  double similarity;
};
// Rothkopf (1957): how often listeners new to Morse called two letters or digits the same,
// s = sqrt(p_ab p_ba / (p_aa p_bb)); the pairs at 0.4 or more.
constexpr Pair Similar[] = {
    {'a', 'i', 0.59}, {'b', 'c', 0.44}, {'b', 'd', 0.51}, {'b', 'f', 0.43}, {'b', 'l', 0.62},
    {'b', 'x', 0.84}, {'b', 'z', 0.51}, {'b', '5', 0.44}, {'b', '6', 0.89}, {'b', '7', 0.45},
    {'c', 'l', 0.45}, {'c', 'p', 0.48}, {'c', 'q', 0.40}, {'c', 'x', 0.43}, {'c', 'y', 0.82},
    {'c', 'z', 0.48}, {'d', 'g', 0.44}, {'d', 'k', 0.86}, {'d', 'l', 0.58}, {'e', 't', 0.58},
    {'f', 'p', 0.45}, {'f', '3', 0.44}, {'g', 'o', 0.78}, {'h', 's', 0.51}, {'h', 'v', 0.54},
    {'h', '5', 0.77}, {'j', 'p', 0.83}, {'j', 'q', 0.41}, {'j', '1', 0.52}, {'j', '2', 0.48},
    {'k', 'x', 0.62}, {'l', 'p', 0.49}, {'l', 'x', 0.41}, {'l', 'z', 0.63}, {'m', 'n', 0.64},
    {'p', 'q', 0.54}, {'p', 'y', 0.42}, {'p', 'z', 0.50}, {'p', '2', 0.47}, {'q', 'x', 0.52},
    {'q', 'y', 0.58}, {'q', 'z', 0.76}, {'q', '7', 0.45}, {'q', '8', 0.57}, {'r', 'w', 0.71},
    {'s', 'u', 0.57}, {'u', 'v', 0.46}, {'v', '4', 0.73}, {'v', '5', 0.49}, {'x', 'y', 0.52},
    {'x', '6', 0.64}, {'y', '2', 0.42}, {'z', '7', 0.67}, {'z', '8', 0.55}, {'1', '2', 0.72},
    {'1', '8', 0.42}, {'1', '9', 0.65}, {'1', '0', 0.59}, {'2', '3', 0.67}, {'3', '4', 0.42},
    {'4', '5', 0.60}, {'6', '7', 0.75}, {'7', '8', 0.75}, {'8', '9', 0.65}, {'8', '0', 0.40},
    {'9', '0', 0.86},
};

// True only for lower-case letters and digits, the range the pair table covers. priorSimilarity
// lower-cases first, so upper-case letters fall in range too.
bool inTable(QChar c) {
  return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

// Looks the pattern up by the upper-cased character's code. A character outside the Morse table
// gives an empty view, which priorSimilarity turns into a score of 0.
std::string_view patternOf(QChar c) {
  const int code = c.toUpper().unicode();
  return MorseCodeTable::contains(code) ? MorseCodes[code] : std::string_view();
}

} // namespace

// Uses a single rolling row: after row i, row[j] is the distance between the first i characters of
// a and the first j of b. For example, "...." against "...-" gives 1 (one substitution), and
// "...." against "....-" also gives 1 (one insertion).
int editDistance(std::string_view a, std::string_view b) {
  std::vector<int> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j)
    row[j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value at j-1 before it is overwritten; it is the cost of a match or
    // a substitution.
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
      diagonal = above;
    }
  }
  return row[b.size()];
}

double priorSimilarity(QChar a, QChar b) {
  a = a.toLower();
  b = b.toLower();
  if (a == b)
    return 1;
  // Two letters or digits that are not paired in the table score 0, even when their patterns are
  // one element apart. The pattern rule below is reached only when a character falls outside the
  // table.
  if (inTable(a) && inTable(b)) {
    for (const auto& pair : Similar)
      if ((a == QLatin1Char(pair.a) && b == QLatin1Char(pair.b)) ||
          (a == QLatin1Char(pair.b) && b == QLatin1Char(pair.a)))
        return pair.similarity;
    return 0;
  }
  // Outside the table: long patterns one element apart are heard alike.
  const auto pa = patternOf(a), pb = patternOf(b);
  // A pattern shorter than four elements always scores 0. For example, a four-element pattern
  // against a five-element one that adds a single element scores 0.5, and anything two edits apart
  // scores 0.
  if (pa.empty() || pb.empty() || std::min(pa.size(), pb.size()) < 4)
    return 0;
  return editDistance(pa, pb) <= 1 ? 0.5 : 0;
}

} // namespace lerno::review
