#pragma once
// The drill's arithmetic: the weighted character choice, weight and allowance changes, the
// weight summary, the joining test and the mastery rating. Plain functions over plain data,
// so that tests can script the draws and check the numbers exactly.
#include "platform/Random.h"

#include <QChar>

#include <span>

namespace lerno {

// The largest whole number not above x, for x within the 32-bit integer range.
int Floor(double x);

struct CharacterChoice {
  int position = 0;         // 1-based position in the order
  double repeatCount = 0.0; // forced repeats still to come
};

// Picks the next character from the positions in use. weights[i] is the weight of position
// i + 1; every weight must be positive and at least one position must be in use. A pending
// repeat keeps `current`; otherwise the choice is random, biased towards the high weights.
CharacterChoice ChooseCharacter(std::span<const double> weights, double repeatCount, int current,
                                const DrawSource& draw);

// A weight moves one step per scored answer, within the limits the drill sets.
double WeightAfterMiss(double weight, double step, double maxWeight);
double WeightAfterRightAnswer(double weight, double step, double weightFloor);

// Answer allowance, in ticks of the answer timer.
inline constexpr double StartAllowance = 8.0;
// A key judged after a time-out, before the next character, starts the allowance afresh.
double AllowanceForKey(double allowance, double countdown);
// A right answer pulls the allowance a quarter of the way towards the countdown left, but
// only when the countdown shows a real answer time (neither instant nor nearly timed out).
double AllowanceAfterRightAnswer(double allowance, double countdown);
// A time-out moves the allowance halfway back to the start allowance.
double AllowanceAfterTimeout(double allowance);

struct WeightSummary {
  double average = 0.0;
  double highest = 0.0;
};
// Mean and largest weight of the positions in use (at least one).
WeightSummary SummariseWeights(std::span<const double> weights);

// The next character of the order joins once the set in use is known well enough.
bool NextCharacterJoins(const WeightSummary& summary, double averageLimit, double highestLimit,
                        int charsInUse, int maxChars);

// A key answers the character sent (lower case in the orders) when it is that character in
// either case.
bool IsRightKey(char key, QChar sent);

// The rating shown at the end of a drill: 100 with all 40 characters at the lowest weight.
int MasteryRating(double averageWeight, int charsInUse);

} // namespace lerno
