/*
 * Builds the practice string by drawing indices from a random source. A draw is dropped when it
 * would make three equal characters in a row, and a space follows every fifth draw, whether it was
 * accepted or not.
 */
#include "text/RandomGroups.h"

#include "platform/Convert.h"

#include <algorithm>

namespace lerno {
namespace {
constexpr int DrawRange = 100; // a draw picks position round(x * 100) mod L

bool holdsTwoDistinct(const QString& chars) {
  // Only the first 101 characters can ever be drawn.
  const QStringView drawable = QStringView(chars).left(DrawRange + 1);
  return std::any_of(drawable.begin(), drawable.end(),
                     [&](QChar c) { return c != drawable.front(); });
}
} // namespace

QString generateGroups(const QString& groupChars, const DrawSource& draw) {
  QString text;
  const auto length = groupChars.size();
  if (length == 0)
    return text;
  const bool canAlternate = holdsTwoDistinct(groupChars);
  int accepted = 1;
  QChar previous = QLatin1Char(' ');
  int repeats = 0;
  int draws = 0;
  while (accepted <= GroupTextLength) {
    ++draws;
    // Draws are scaled to 0..100 and wrapped by the set's length: with "abc", a draw of 0.37 gives
    // 37, and 37 % 3 = 1 picks 'b'.
    const auto k = RoundHalfEven(draw() * DrawRange);
    const QChar drawn = groupChars.at(static_cast<qsizetype>(k) % length);
    // repeats counts matches with the last accepted character: a second equal character gives 1
    // and is kept, and a third gives 2 and is dropped.
    repeats = drawn == previous ? repeats + 1 : 0;
    if (repeats < 2) {
      ++accepted;
      text += drawn;
      previous = drawn;
    } else if (!canAlternate) {
      break;
    }
    if (draws == GroupSize) {
      draws = 0;
      text += QLatin1Char(' ');
    }
  }
  return text;
}

} // namespace lerno
