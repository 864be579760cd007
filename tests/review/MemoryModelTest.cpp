#include "review/MemoryModel.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

// The reference values below are those the model's authors publish with their own
// implementation (single precision), for the default parameters.
constexpr double Relative = 1e-5;
void expectClose(double expected, double actual) {
  EXPECT_NEAR(expected, actual, std::abs(expected) * Relative + 1e-6);
}

constexpr Grade Grades[] = {Grade::Again, Grade::Hard, Grade::Good, Grade::Easy};

TEST(MemoryModel, ForgettingCurveMatchesPublishedValues) {
  struct Case {
    double days, stability, recall;
  } cases[] = {{0, 1, 1.0},       {1, 2, 0.9403443}, {2, 3, 0.9253786},
               {3, 4, 0.9185229}, {4, 4, 0.9},       {5, 2, 0.8261359}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.days);
    expectClose(c.recall, recallProbability(c.days, c.stability));
  }
  // f is chosen so that after S days the recall is 90 %, whatever S; the interval for a
  // recall is the curve's inverse.
  for (double stability : {0.2, 1.0, 7.5, 400.0}) {
    EXPECT_NEAR(0.9, recallProbability(stability, stability), 1e-12);
    EXPECT_NEAR(3 * stability, daysUntilRecall(recallProbability(3 * stability, stability), stability), 1e-9);
  }
}

TEST(MemoryModel, TwoReviewsMatchPublishedStates) {
  // A first review, then the same grade again after 1 day (and, for Again and Hard, also
  // after 2 days).
  struct Case {
    Grade grade;
    int days;
    double stability, difficulty;
  } cases[] = {{Grade::Again, 1, 0.10088589, 8.806304},  {Grade::Hard, 1, 3.2494123, 6.7404594},
               {Grade::Good, 1, 7.3153, 2.1112142},      {Grade::Easy, 1, 18.014914, 1.0},
               {Grade::Again, 2, 0.112798266, 8.806304}, {Grade::Hard, 2, 4.4694576, 6.7404594}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.grade) * 10 + c.days);
    const MemoryState state = memoryAfterReview(initialMemory(c.grade), c.days, c.grade);
    expectClose(c.stability, state.stability);
    expectClose(c.difficulty, state.difficulty);
  }
  // The first review: stability w0..w3, difficulty clamped into 1..10.
  EXPECT_EQ((MemoryState{0.212, 6.4133}), initialMemory(Grade::Again));
  EXPECT_EQ((MemoryState{8.2956, 1.0}), initialMemory(Grade::Easy));
}

TEST(MemoryModel, DifficultyStepsMatchPublishedValues) {
  // From 5: damped step by grade, then mean reversion towards the first-Easy difficulty.
  const double expected[] = {8.341763, 6.6659956, 4.990228, 3.3144615};
  for (int i = 0; i < 4; ++i)
    expectClose(expected[i], nextDifficulty(5.0, Grades[i]));
  EXPECT_EQ(1.0, nextDifficulty(1.0, Grade::Easy));
}

TEST(MemoryModel, StabilityUpdatesMatchPublishedValues) {
  // Stability 5; difficulty 1..4 and recall 0.9..0.6 in turn.
  const double recallAfter[] = {25.602541, 28.226582, 58.656002, 127.226685};
  const double lapse[] = {1.0525396, 1.1894329, 1.3680838, 1.584989};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const double difficulty = 1.0 + i, recall = 0.9 - 0.1 * i;
    expectClose(recallAfter[i], stabilityAfterRecall(5, difficulty, recall, Grades[i]));
    expectClose(lapse[i], stabilityAfterLapse(5, difficulty, recall));
  }
  // Same day: a miss shrinks stability, Good never lowers it, Easy raises it.
  expectClose(1.596818, stabilitySameDay(5, Grade::Again));
  EXPECT_EQ(5.0, stabilitySameDay(5, Grade::Good));
  expectClose(8.12961, stabilitySameDay(5, Grade::Easy));
  // Hard may lower it, as the model's schedulers do (their training code alone holds it).
  EXPECT_LT(stabilitySameDay(5, Grade::Hard), 5.0);
}

TEST(MemoryModel, ReviewOnTheSameDayUsesTheShortTermRule) {
  const MemoryState before{5, 5};
  EXPECT_EQ(stabilitySameDay(5, Grade::Again), memoryAfterReview(before, 0, Grade::Again).stability);
  EXPECT_EQ(nextDifficulty(5, Grade::Again), memoryAfterReview(before, 0, Grade::Again).difficulty);
}

} // namespace
} // namespace lerno::review
