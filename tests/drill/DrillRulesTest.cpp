/*
 * Checks the drill's pure rules: flooring, picking the next character from weights and draws,
 * moving a weight after a miss or a right answer, adapting the answer-time allowance, deciding
 * when another character joins, and the mastery rating. ScriptedDraws gives ChooseCharacter a
 * fixed list of draws, so each case can be traced by hand, and it records how many draws were
 * taken. One test instead seeds the shared random generator and checks the spread of choices
 * statistically. Each case table pairs inputs with exact expectations and tags a failure with the
 * case's name or input.
 */
#include "drill/DrillRules.h"

#include <array>
#include <gtest/gtest.h>
#include <vector>

namespace lerno {
namespace {

// Draws from a script; running past its end fails the test.
struct ScriptedDraws {
  // Consumed front to back; used is the index of the next draw and, after a run, the number of
  // draws taken.
  std::vector<double> values;
  std::size_t used = 0;
  DrawSource source() {
    // The lambda captures this, so the ScriptedDraws must outlive every call of the source it
    // returns.
    return [this] {
      EXPECT_LT(used, values.size()) << "more draws than scripted";
      // Past the end of the script the failure is recorded and 0.0 is returned, so the choice
      // still finishes and the remaining checks still report.
      return used < values.size() ? values[used++] : 0.0;
    };
  }
};

TEST(Floor, RoundsDownToWholeNumbers) {
  // The negative cases tell flooring from truncation: -0.5 must give -1 and -2.7 must give -3, not
  // 0 and -2.
  const struct {
    double x;
    int expected;
  } cases[] = {{2.7, 2}, {3.0, 3}, {0.0, 0}, {-0.5, -1}, {-3.0, -3}, {-2.7, -3}, {39.999, 39}};
  for (const auto& c : cases)
    EXPECT_EQ(Floor(c.x), c.expected) << c.x;
}

TEST(ChooseCharacter, FollowsScriptedDraws) {
  const struct {
    const char* name;
    std::vector<double> weights;
    double repeatCount;
    int current;
    std::vector<double> draws;
    int expectedPosition;
    double expectedRepeat;
  } cases[] = {
      {"repeat 2 keeps the character", {0.2, 0.2, 1.0}, 2.0, 3, {}, 3, 1.0},
      {"repeat 1 keeps it once more", {0.2, 0.2, 1.0}, 1.0, 3, {}, 3, 0.0},
      {"a lone character is always chosen", {0.2}, 0.0, 1, {0.99, 0.9, 0.3, 0.7, 0.1, 0.5}, 1, 0.0},
      {"a threshold below 0.2 keeps the start", {0.2, 0.2, 0.2, 0.2, 0.2}, 0.0, 1, {0.6, 0.03}, 4, 0.0},
      // T = 0.5 buys two passes at 0.2 each; the last visit (k = 999, remainder 4) wins.
      {"equal weights end at the last visit", {0.2, 0.2, 0.2, 0.2, 0.2}, 0.0, 2, {0.0, 0.1, 0.003, 0.999}, 5, 0.0},
      // 999.6 rounds to k = 1000, which wraps to position 1000 mod 3 + 1 = 2.
      {"k = 1000 wraps round", {0.2, 1.0, 0.2}, 0.0, 1, {0.0, 0.2, 0.9996}, 2, 0.0},
      {"a weight equal to what is left is passed over", {0.5, 0.5}, 0.0, 1, {0.0, 0.25, 0.001}, 2, 0.0},
      {"a heavy start outlasts the threshold", {0.2, 1.0, 0.2}, 0.0, 1, {0.4, 0.3}, 2, 0.0},
  };
  // A repeat count of 2 or 1 keeps the current position without taking any draw and hands back the
  // count one lower. The last check also fixes exactly how many draws every other path consumes.
  for (const auto& c : cases) {
    ScriptedDraws draws{c.draws};
    const CharacterChoice choice = ChooseCharacter(c.weights, c.repeatCount, c.current, draws.source());
    EXPECT_EQ(choice.position, c.expectedPosition) << c.name;
    EXPECT_EQ(choice.repeatCount, c.expectedRepeat) << c.name;
    EXPECT_EQ(draws.used, c.draws.size()) << c.name << ": every scripted draw is taken";
  }
}

// Position 7 (index 6) weighs five times as much as each other position. chosen is indexed by the
// 1-based position, so slot 0 stays unused.
TEST(ChooseCharacter, HeavyWeightComesUpMarkedlyMoreOften) {
  std::array<double, 10> weights;
  weights.fill(0.2);
  weights[6] = 1.0;
  // A fixed seed makes the counts the same on every run, so the margins checked below cannot vary
  // between runs.
  randomGenerator().seed(20261216);
  std::array<int, 11> chosen{};
  constexpr int Rounds = 20000;
  for (int i = 0; i < Rounds; ++i)
    ++chosen[static_cast<std::size_t>(ChooseCharacter(weights, 0.0, 1, RandomDraw).position)];
  for (int position = 1; position <= 10; ++position) {
    if (position == 7)
      continue;
    EXPECT_GT(chosen[static_cast<std::size_t>(position)], 0) << position;
    // Each light position must come up at least once, and the heavy one more than twice as often
    // as any of them.
    EXPECT_GT(chosen[7], 2 * chosen[static_cast<std::size_t>(position)]) << position;
  }
}

TEST(Weights, MoveOneStepWithinTheirLimits) {
  constexpr double step = 0.2, maxWeight = 1.0, weightFloor = 0.39;
  const struct {
    double weight, afterMiss, afterRight;
  } cases[] = {
      {0.2, 0.4, 0.2},               // the lowest weight is not lowered
      {0.4, 0.4 + 0.2, 0.4 - 0.2},   // 0.4 goes down to 0.2
      {0.8, 0.8, 0.8 - 0.2},         // 0.8 + 0.2 is not below the maximum
      {1.0, 1.0, 0.8},
  };
  // The cases show the limits. A miss raises a weight by step only while the result stays below
  // maxWeight, so 0.8 and 1.0 stay where they are. A right answer lowers a weight only from above
  // weightFloor, so 0.4 drops to 0.2 but 0.2 stays.
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(WeightAfterMiss(c.weight, step, maxWeight), c.afterMiss) << c.weight;
    EXPECT_DOUBLE_EQ(WeightAfterRightAnswer(c.weight, step, weightFloor), c.afterRight) << c.weight;
  }
  // Three right answers take a new character from 1.0 to 0.4, and no further than 0.2.
  double weight = 1.0;
  for (int i = 0; i < 3; ++i)
    weight = WeightAfterRightAnswer(weight, step, weightFloor);
  // Repeated subtraction of 0.2 drifts away from the exact decimal, so the chain is checked to
  // within 1e-12 rather than for equality.
  EXPECT_NEAR(weight, 0.4, 1e-12);
  for (int i = 0; i < 3; ++i)
    weight = WeightAfterRightAnswer(weight, step, weightFloor);
  EXPECT_NEAR(weight, 0.2, 1e-12);
}

// The cases fix the arithmetic. A right answer takes 0.25 off the allowance per tick counted down,
// so countdown 7 gives 7.75 and countdown 3 gives 6.75, yet countdown 2 leaves 8. A time-out at
// 7.75 moves halfway back to 8. A key after a time-out restores 8. All of these are exact binary
// fractions, so exact comparison holds.
TEST(Allowance, AdaptsToAnswerTimes) {
  enum Event { Right, Timeout, Key };
  const struct {
    const char* name;
    Event event;
    double allowance, countdown, expected;
  } cases[] = {
      {"answer before the first tick", Right, 8.0, 8.0, 8.0},
      {"answer after one tick", Right, 8.0, 7.0, 7.75},
      {"answer after five ticks", Right, 8.0, 3.0, 6.75},
      {"answer with the countdown at 2", Right, 8.0, 2.0, 8.0},
      {"time-out at 8", Timeout, 8.0, 0.0, 8.0},
      {"time-out at 7.75", Timeout, 7.75, 0.0, 7.875},
      {"key after a time-out", Key, 7.875, 0.0, 8.0},
      {"key while the answer is open", Key, 7.75, 3.0, 7.75},
  };
  for (const auto& c : cases) {
    const double result = c.event == Right     ? AllowanceAfterRightAnswer(c.allowance, c.countdown)
                          : c.event == Timeout ? AllowanceAfterTimeout(c.allowance)
                                               : AllowanceForKey(c.allowance, c.countdown);
    EXPECT_EQ(result, c.expected) << c.name;
  }
}

// 1.6 / 3 is the mean of 0.2, 0.4 and 1.0, and the highest weight is reported alongside it.
TEST(WeightSummary, JoiningNeedsLowAverageAndNoHardCharacter) {
  const std::vector<double> mixed{0.2, 0.4, 1.0};
  const WeightSummary summary = SummariseWeights(mixed);
  EXPECT_DOUBLE_EQ(summary.average, 1.6 / 3);
  EXPECT_EQ(summary.highest, 1.0);

  const struct {
    const char* name;
    std::vector<double> weights;
    int maxChars;
    bool joins;
  } cases[] = {
      {"one character brought down to 0.4", {1.0 - 0.2 - 0.2 - 0.2}, 40, true},
      {"one character at 0.6", {1.0 - 0.2 - 0.2}, 40, false},
      {"low average but one weight at 0.6", {0.2, 0.2, 0.2, 0.6}, 40, false},
      {"0.4 + 0.2 is not below 0.6", {0.2, 0.2, 0.2, 0.4 + 0.2}, 40, false},
      {"average at 0.5", {0.5, 0.5}, 40, false},
      {"all five at 0.2", {0.2, 0.2, 0.2, 0.2, 0.2}, 40, true},
      {"the order is complete", {0.2, 0.2}, 2, false},
  };
  // A character joins only if the average is below 0.5, the highest weight is below 0.6 and fewer
  // characters than maxChars are in play. In doubles 0.4 + 0.2 comes out just above 0.6, so that
  // case does not join.
  for (const auto& c : cases) {
    // The number of characters in play is the number of weights.
    const auto count = static_cast<int>(c.weights.size());
    EXPECT_EQ(NextCharacterJoins(SummariseWeights(c.weights), 0.5, 0.6, count, c.maxChars), c.joins)
        << c.name;
  }
}

// The parenthesised figures are the unrounded ratings. 2.5 goes down to 2 and 7.5 goes up to 8,
// each to its even neighbour, while 18.75 and 3.125 round to the nearest whole number.
TEST(MasteryRating, RoundsHalvesToEven) {
  const struct {
    const char* name;
    double average;
    int count, expected;
  } cases[] = {
      {"all 40 at 0.2", 0.2, 40, 100},
      {"all 40 at 1.0", 1.0, 40, 0},
      {"10 averaging 0.4 (18.75)", 0.4, 10, 19},
      {"one at 0.2 (2.5)", 0.2, 1, 2},
      {"first stop, nothing summarised yet (3.125)", 0.0, 1, 3},
      {"three at 0.2 (7.5)", 0.2, 3, 8},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MasteryRating(c.average, c.count), c.expected) << c.name;
}

} // namespace
} // namespace lerno
