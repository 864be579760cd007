#pragma once
// How well a learner remembers one character: the FSRS-6 memory model with its published
// default parameters. Stability is the number of days until the chance of recall falls to
// 90 %; difficulty runs from 1 (easy) to 10 (hard). Plain functions over plain numbers.
#include <array>

namespace lerno::review {

enum class Grade { Again = 1, Hard = 2, Good = 3, Easy = 4 };

// The 21 weights w0..w20 of FSRS-6.
using MemoryParameters = std::array<double, 21>;
// The defaults the model's authors fitted on hundreds of millions of reviews.
inline constexpr MemoryParameters DefaultMemoryParameters = {
    0.212,  1.2931, 2.3065, 8.2956, 6.4133, 0.8334, 3.0194, 0.001,  1.8722, 0.1666, 0.796,
    1.4835, 0.0614, 0.2629, 1.6483, 0.6014, 1.8729, 0.5425, 0.0912, 0.0658, 0.1542};

inline constexpr double MinStability = 0.001; // days
inline constexpr double MaxStability = 36500; // days
inline constexpr double MinDifficulty = 1;
inline constexpr double MaxDifficulty = 10;
// Recall probability at which a character falls due again.
inline constexpr double TargetRecall = 0.9;

struct MemoryState {
  double stability = 0;  // days
  double difficulty = 0; // 1 to 10
  bool operator==(const MemoryState&) const = default;
};

// Chance of recall after elapsedDays (0 or more) at the given stability: the power curve
// (1 + f t / S)^-w20, with f chosen so that the recall after S days is 90 %.
double recallProbability(double elapsedDays, double stability,
                         const MemoryParameters& w = DefaultMemoryParameters);
// Days after a review until the recall falls to `recall` (0 < recall < 1).
double daysUntilRecall(double recall, double stability, const MemoryParameters& w = DefaultMemoryParameters);

// The memory after a character's first review ever.
MemoryState initialMemory(Grade grade, const MemoryParameters& w = DefaultMemoryParameters);
// The memory after a review elapsedDays whole days after the previous one; 0 days is a
// review on the same day, which follows the model's short-term rule.
MemoryState memoryAfterReview(const MemoryState& before, int elapsedDays, Grade grade,
                              const MemoryParameters& w = DefaultMemoryParameters);

// The pieces, exposed for checking against the model's published values.
double initialDifficulty(Grade grade, const MemoryParameters& w = DefaultMemoryParameters); // unclamped
double nextDifficulty(double difficulty, Grade grade, const MemoryParameters& w = DefaultMemoryParameters);
double stabilityAfterRecall(double stability, double difficulty, double recall, Grade grade,
                            const MemoryParameters& w = DefaultMemoryParameters);
double stabilityAfterLapse(double stability, double difficulty, double recall,
                           const MemoryParameters& w = DefaultMemoryParameters);
double stabilitySameDay(double stability, Grade grade, const MemoryParameters& w = DefaultMemoryParameters);

} // namespace lerno::review
