/*
 * Rebuilds each character's memory by replaying answers in order. `MemoryReplay` finds a
 * character's CharacterMemory through an index by character code, and `reviewsMemory` decides
 * whether an answer counts. `applyAnswer` then feeds the clean or adverse track: the memory-model
 * review is capped at ReviewsPerDay per day, accuracy goes into one ring buffer, and recognition
 * time into another plus a per-noise-step buffer. The query functions at the end read those tracks
 * to give recall, due day, known, hardening and mastery.
 */
#include "review/CharacterMemory.h"
#include "record/RecordStats.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lerno::review {
namespace {

// Scans from the hardest step towards the mildest and returns the first step the SNR is at or
// below. For example, 7 dB gives index 1 (10 dB), −3 dB gives index 3 (0 dB), and 25 dB gives
// none.
std::optional<std::size_t> snrStepOf(double snrDb) {
  for (std::size_t i = HardeningSnrSteps.size(); i-- > 0;)
    if (snrDb <= HardeningSnrSteps[i])
      return i;
  return std::nullopt;
}

void reviewTrack(MemoryTrack& track, QDate day, Grade grade, const MemoryParameters& w) {
  // The first review sets the initial memory from its grade and counts as review 1 of that day.
  if (!track.memory) {
    track.memory = initialMemory(grade, w);
    track.lastReview = day;
    track.reviewsThatDay = 1;
    return;
  }
  // A day before the latest review (a clock set back) counts as the same day.
  const auto elapsed = std::max<qint64>(0, track.lastReview.daysTo(day));
  // With ReviewsPerDay 3, a fourth answer on the same day leaves the memory unchanged.
  if (elapsed == 0 && track.reviewsThatDay >= ReviewsPerDay)
    return;
  track.memory = memoryAfterReview(*track.memory, static_cast<int>(elapsed), grade, w);
  // On a new day the count is reset before the increment below, so this review counts as 1.
  if (elapsed > 0) {
    track.lastReview = day;
    track.reviewsThatDay = 0;
  }
  ++track.reviewsThatDay;
}

} // namespace

void RecentRecognition::add(double dits) {
  // Works as a ring: once full, each add overwrites the oldest entry. The median does not depend
  // on the order of the entries held.
  dits_[static_cast<std::size_t>(next_)] = dits;
  next_ = (next_ + 1) % KnownRightAnswers;
  count_ = std::min(count_ + 1, KnownRightAnswers);
  median_ = *record::median(std::vector<double>(dits_.begin(), dits_.begin() + count_));
}

void RecentAccuracy::add(bool right) {
  right_[static_cast<std::size_t>(next_)] = right;
  next_ = (next_ + 1) % KnownRightAnswers;
  count_ = std::min(count_ + 1, KnownRightAnswers);
}

int RecentAccuracy::right() const {
  return static_cast<int>(std::count(right_.begin(), right_.begin() + count_, true));
}

void applyAnswer(CharacterMemory& memory, const ReviewAnswer& answer, const ReplaySettings& settings) {
  const bool adverse = answer.conditions.adverse();
  MemoryTrack& track = adverse ? memory.adverse : memory.clean;
  reviewTrack(track, answer.day, gradeOf(answer, settings.typingLatencyMs), settings.parameters);
  // A timed-out answer is recorded as wrong, even if its character was right.
  track.accuracy.add(answer.correct && !answer.timedOut);
  const auto dits = recognitionDits(answer, settings.typingLatencyMs);
  // An answer without a recognition time still reviews the memory and counts for accuracy.
  if (!dits)
    return;
  track.recent.add(*dits);
  if (answer.conditions.snrDb)
    if (const auto step = snrStepOf(*answer.conditions.snrDb))
      memory.inNoise[*step].add(*dits);
}

bool reviewsMemory(const ReviewAnswer& answer, bool met) {
  switch (answer.source) {
  case AnswerSource::Drill:
  case AnswerSource::Review:
    return true;
  case AnswerSource::Copy:
    return met;
  case AnswerSource::Sending:
    break;
  }
  return false;
}

void MemoryReplay::add(const ReviewAnswer& answer) {
  const auto code = answer.sent.unicode();
  // The index grows to reach this character's code; -1 marks a character not met yet.
  if (code >= indexOf_.size())
    indexOf_.resize(code + 1u, -1);
  int& index = indexOf_[code];
  // A copy-practice answer for a character not yet met returns here, before any memory is created
  // for it.
  if (!reviewsMemory(answer, index >= 0))
    return;
  if (index < 0) {
    index = static_cast<int>(memories_.size());
    memories_.push_back({});
    memories_.back().character = answer.sent;
  }
  applyAnswer(memories_[static_cast<std::size_t>(index)], answer, settings_);
}

std::vector<CharacterMemory> MemoryReplay::take() {
  std::sort(memories_.begin(), memories_.end(),
            [](const CharacterMemory& a, const CharacterMemory& b) { return a.character < b.character; });
  // Sorting moves the memories, so the code index no longer points at the right entries and is
  // dropped.
  indexOf_.clear();
  return std::move(memories_);
}

std::vector<CharacterMemory> replayAnswers(std::span<const ReviewAnswer> answers,
                                           const ReplaySettings& settings) {
  MemoryReplay replay(settings);
  for (const auto& answer : answers)
    replay.add(answer);
  return replay.take();
}

double recallOn(const MemoryTrack& track, QDate day, const MemoryParameters& w, double forgetting) {
  if (!track.memory)
    return 0;
  // The days since the review are multiplied by `forgetting`: 4 days with a forgetting of 1.5
  // count as 6.
  return recallProbability(forgetting * static_cast<double>(track.lastReview.daysTo(day)), track.memory->stability, w);
}

std::optional<QDate> dueDay(const MemoryTrack& track, const MemoryParameters& w) {
  if (!track.memory)
    return std::nullopt;
  // Recall falls below the target the first whole day past the interval.
  const double days = daysUntilRecall(TargetRecall, track.memory->stability, w);
  // For example, 6.3 days until recall falls below the target gives lastReview + 7.
  return track.lastReview.addDays(static_cast<qint64>(std::floor(std::min(days, MaxStability))) + 1);
}

bool recognisedFastEnough(const RecentRecognition& recent) {
  const auto median = recent.median();
  // The ring must be full, so fewer than KnownRightAnswers right answers never count as fast
  // enough.
  return recent.count() >= KnownRightAnswers && median && *median <= GoodWithinDits;
}

bool isAccurate(const MemoryTrack& track) {
  // Checks 90 % in integers: 9 right of 10 gives 90 ≥ 90 and passes; 4 right of 5 gives 40 < 45
  // and fails.
  return track.accuracy.count() >= AccurateAnswers && track.accuracy.right() * 10 >= track.accuracy.count() * 9;
}

bool isKnown(const MemoryTrack& track, QDate day, const MemoryParameters& w, double forgetting) {
  return recallOn(track, day, w, forgetting) >= TargetRecall && recognisedFastEnough(track.recent);
}

std::optional<double> hardeningSnr(const CharacterMemory& memory, QDate day, const MemoryParameters& w) {
  if (!isKnown(memory.clean, day, w) || memory.clean.memory->stability < HardeningMinStability)
    return std::nullopt;
  // Returns the mildest noise step whose recognition is not yet fast enough. If every step passes,
  // the hardest step is returned.
  for (std::size_t i = 0; i < HardeningSnrSteps.size(); ++i)
    if (!recognisedFastEnough(memory.inNoise[i]))
      return HardeningSnrSteps[i];
  return HardeningSnrSteps.back();
}

std::optional<double> masteredSnr(const CharacterMemory& memory, QDate day, const MemoryParameters& w) {
  if (recallOn(memory.adverse, day, w) < TargetRecall)
    return std::nullopt;
  std::optional<double> mastered;
  // Walks from the mildest step and stops at the first one that is not fast enough. So fast at 20
  // and 10 dB but not at 5 dB gives 10 dB, whatever the 0 dB buffer holds.
  for (std::size_t i = 0; i < HardeningSnrSteps.size() && recognisedFastEnough(memory.inNoise[i]); ++i)
    mastered = HardeningSnrSteps[i];
  return mastered;
}

} // namespace lerno::review
