/*
 * Each function takes the drill's state as arguments and returns the new value, so the drill keeps
 * the weights, the allowance and the repeat count and passes them back in on the next call. Only
 * ChooseCharacter consumes random numbers, and it reads them solely through the DrawSource it is
 * given.
 */
#include "drill/DrillRules.h"

#include "platform/Convert.h"

namespace lerno {

int Floor(double x) {
  const int truncated = static_cast<int>(x);
  // The cast truncates towards zero, so a negative non-integer needs one subtracted: -2.5
  // truncates to -2, -2.5 - (-2) = -0.5 is below zero, giving -3, while 2.5 gives 2.
  return x - truncated < 0 ? truncated - 1 : truncated;
}

CharacterChoice ChooseCharacter(std::span<const double> weights, double repeatCount, int current,
                                const DrawSource& draw) {
  if (repeatCount > 0)
    return {current, repeatCount - 1};
  const int count = static_cast<int>(weights.size());
  // For a draw below 1 this is a starting position from 1 to count, and the threshold drawn next
  // lies between 0 and count.
  int position = Floor(draw() * count) + 1;
  double threshold = draw() * count;
  // Spend the threshold on the weights of randomly visited positions; a heavy weight is
  // more likely to outlast what is left, so hard characters come up more often. Each pass
  // spends at least the smallest weight, which bounds the walk.
  while (weights[static_cast<std::size_t>(position - 1)] <= threshold) {
    threshold -= weights[static_cast<std::size_t>(position - 1)];
    // Later positions come from three decimal places of a fresh draw taken modulo count: a draw of
    // 0.4567 rounds to 457, and with 10 positions 457 % 10 = 7 gives position 8.
    const auto k = RoundHalfEven(draw() * 1000);
    position = static_cast<int>(k % count) + 1;
  }
  return {position, repeatCount};
}

double WeightAfterMiss(double weight, double step, double maxWeight) {
  // The comparison is strict, so a weight only grows while the result stays below maxWeight; a
  // step that would reach or pass it leaves the weight unchanged.
  return maxWeight > weight + step ? weight + step : weight;
}

double WeightAfterRightAnswer(double weight, double step, double weightFloor) {
  // Any weight above the floor loses a whole step, so it can end below the floor: floor 0.2,
  // weight 0.25 and step 0.1 give 0.15.
  return weight > weightFloor ? weight - step : weight;
}

double AllowanceForKey(double allowance, double countdown) {
  return countdown <= 0 ? StartAllowance : allowance;
}

double AllowanceAfterRightAnswer(double allowance, double countdown) {
  // With allowance 8 and 4 ticks left: (3 * 8 + 4) * 0.25 = 7. Countdowns of 2 or less, or 8 or
  // more, leave the allowance as it was.
  return countdown > 2 && countdown < 8 ? (3 * allowance + countdown) * 0.25 : allowance;
}

// An allowance of 4 becomes (8 + 4) * 0.5 = 6.
double AllowanceAfterTimeout(double allowance) { return (StartAllowance + allowance) * 0.5; }

WeightSummary SummariseWeights(std::span<const double> weights) {
  WeightSummary summary;
  for (double weight : weights) {
    summary.average += weight;
    // The highest starts at 0, which relies on every weight being positive.
    if (weight > summary.highest)
      summary.highest = weight;
  }
  summary.average /= static_cast<double>(weights.size());
  return summary;
}

bool NextCharacterJoins(const WeightSummary& summary, double averageLimit, double highestLimit,
                        int charsInUse, int maxChars) {
  return summary.average < averageLimit && summary.highest < highestLimit && charsInUse < maxChars;
}

int MasteryRating(double averageWeight, int charsInUse) {
  // An average weight of 0.2 with 40 characters gives (0 * 125 + 100) * 40 / 40 = 100; an average
  // of 0.6 with 20 characters gives (-50 + 100) * 20 / 40 = 25.
  const double rating = ((0.2 - averageWeight) * 125 + 100) * charsInUse / 40;
  return static_cast<int>(RoundHalfEven(rating));
}

// Only the key is lowered, so a correct match needs the sent character to be stored in lower case
// already.
bool IsRightKey(char key, QChar sent) { return QChar::fromLatin1(LowCase(key)) == sent; }

} // namespace lerno
