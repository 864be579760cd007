#include "review/MemoryModel.h"

#include <algorithm>
#include <cmath>

namespace lerno::review {
namespace {

double gradeValue(Grade grade) {
  return static_cast<double>(static_cast<int>(grade));
}

double clampStability(double stability) {
  return std::clamp(stability, MinStability, MaxStability);
}
double clampDifficulty(double difficulty) {
  return std::clamp(difficulty, MinDifficulty, MaxDifficulty);
}

// f in the forgetting curve, so that recallProbability(S, S) is exactly the target recall.
double curveFactor(const MemoryParameters& w) {
  // The planner asks for recalls by the thousand with the same weights: the last factor is kept.
  thread_local double decay = 0, factor = 0;
  if (w[20] != decay || decay == 0) {
    decay = w[20];
    factor = std::pow(TargetRecall, -1.0 / w[20]) - 1.0;
  }
  return factor;
}

} // namespace

double recallProbability(double elapsedDays, double stability, const MemoryParameters& w) {
  const double days = std::max(elapsedDays, 0.0);
  if (days == 0)
    return 1; // what pow gives, sooner: reviewed today
  return std::pow(1.0 + curveFactor(w) * days / std::max(stability, MinStability), -w[20]);
}

double daysUntilRecall(double recall, double stability, const MemoryParameters& w) {
  return std::max(stability, MinStability) / curveFactor(w) * (std::pow(recall, -1.0 / w[20]) - 1.0);
}

double initialDifficulty(Grade grade, const MemoryParameters& w) {
  return w[4] - std::exp(w[5] * (gradeValue(grade) - 1.0)) + 1.0;
}

MemoryState initialMemory(Grade grade, const MemoryParameters& w) {
  const auto index = static_cast<std::size_t>(static_cast<int>(grade) - 1);
  return {clampStability(w[index]), clampDifficulty(initialDifficulty(grade, w))};
}

double nextDifficulty(double difficulty, Grade grade, const MemoryParameters& w) {
  const double change = -w[6] * (gradeValue(grade) - 3.0);
  // Linear damping: the nearer to 10, the smaller a step up.
  const double damped = difficulty + change * (10.0 - difficulty) / 9.0;
  // Mean reversion towards the difficulty of a first answer rated Easy.
  const double reverted = w[7] * initialDifficulty(Grade::Easy, w) + (1.0 - w[7]) * damped;
  return clampDifficulty(reverted);
}

double stabilityAfterRecall(double stability, double difficulty, double recall, Grade grade,
                            const MemoryParameters& w) {
  const double hardPenalty = grade == Grade::Hard ? w[15] : 1.0;
  const double easyBonus = grade == Grade::Easy ? w[16] : 1.0;
  const double increase = std::exp(w[8]) * (11.0 - difficulty) * std::pow(stability, -w[9]) *
                          (std::exp((1.0 - recall) * w[10]) - 1.0) * hardPenalty * easyBonus;
  return clampStability(stability * (1.0 + increase));
}

double stabilityAfterLapse(double stability, double difficulty, double recall, const MemoryParameters& w) {
  const double lapsed = w[11] * std::pow(difficulty, -w[12]) * (std::pow(stability + 1.0, w[13]) - 1.0) *
                        std::exp((1.0 - recall) * w[14]);
  // A lapse never leaves more than a same-day failure would.
  const double ceiling = stability / std::exp(w[17] * w[18]);
  return clampStability(std::min(lapsed, ceiling));
}

double stabilitySameDay(double stability, Grade grade, const MemoryParameters& w) {
  double increase = std::exp(w[17] * (gradeValue(grade) - 3.0 + w[18])) * std::pow(stability, -w[19]);
  // Good and Easy never lower stability.
  if (grade == Grade::Good || grade == Grade::Easy)
    increase = std::max(increase, 1.0);
  return clampStability(stability * increase);
}

MemoryState memoryAfterReview(const MemoryState& before, int elapsedDays, Grade grade,
                              const MemoryParameters& w) {
  MemoryState after;
  if (elapsedDays <= 0) {
    after.stability = stabilitySameDay(before.stability, grade, w);
  } else {
    const double recall = recallProbability(elapsedDays, before.stability, w);
    after.stability = grade == Grade::Again
                          ? stabilityAfterLapse(before.stability, before.difficulty, recall, w)
                          : stabilityAfterRecall(before.stability, before.difficulty, recall, grade, w);
  }
  after.difficulty = nextDifficulty(before.difficulty, grade, w);
  return after;
}

} // namespace lerno::review
