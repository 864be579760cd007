#pragma once
// What the trainer knows of each character's memory: replayed from the answers alone, so it
// can always be rebuilt from the record and two replays of the same answers agree.
//
// A character is reviewed on a day by its first ReviewsPerDay judged answers that day: the
// first with the days since its previous review, the next ones as same-day reviews (the
// model's short-term rule: a miss lowers stability, a fast answer raises it a little).
// Later answers that day still count for recognition time but leave the memory alone, so
// that many repeats within one session do not pass for spaced practice.
//
// Clean and adverse band conditions (noise, fading, interference) are kept apart: a
// character well known in a quiet band may still be lost in noise.
#include "review/Grading.h"
#include "review/MemoryModel.h"
#include "review/ReviewAnswer.h"

#include <QDate>
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace lerno::review {

// Changes whenever replaying the same answers could give other states: a cached state of
// another version is rebuilt.
inline constexpr int MemoryModelVersion = 1;

inline constexpr int ReviewsPerDay = 3;
// "Known" looks at the median recognition of this many latest right answers.
inline constexpr int KnownRightAnswers = 10;
// Noise steps of hardening, from mild to hard (signal-to-noise ratio, dB).
inline constexpr std::array<double, 4> HardeningSnrSteps = {20, 10, 5, 0};
// Hardening starts once the clean memory lasts at least this long.
inline constexpr double HardeningMinStability = 7; // days

// The recognition times of the latest right answers, in dit lengths.
class RecentRecognition {
public:
  void add(double dits);
  int count() const { return count_; }
  std::optional<double> median() const { return count_ == 0 ? std::nullopt : std::optional<double>(median_); }
  bool operator==(const RecentRecognition&) const = default;

private:
  std::array<double, KnownRightAnswers> dits_{};
  double median_ = 0; // kept on add: the planner asks for it far more often than answers come
  int count_ = 0;
  int next_ = 0;
};

// Whether the latest answers were right, right or wrong alike (a time-out is wrong).
class RecentAccuracy {
public:
  void add(bool right);
  int count() const { return count_; }
  int right() const;
  bool operator==(const RecentAccuracy&) const = default;

private:
  std::array<bool, KnownRightAnswers> right_{};
  int count_ = 0;
  int next_ = 0;
};

// The memory of one character in one kind of band.
struct MemoryTrack {
  std::optional<MemoryState> memory; // none before its first review
  QDate lastReview;                  // day of the latest review
  int reviewsThatDay = 0;
  RecentRecognition recent;
  RecentAccuracy accuracy;
  bool operator==(const MemoryTrack&) const = default;
};

struct CharacterMemory {
  QChar character;
  MemoryTrack clean;
  MemoryTrack adverse;
  // Right answers in noise, by the hardening step they were heard at (the mildest step
  // at or above their SNR; answers above the mildest step count for none).
  std::array<RecentRecognition, HardeningSnrSteps.size()> inNoise;
  bool operator==(const CharacterMemory&) const = default;
};

struct ReplaySettings {
  double typingLatencyMs = DefaultTypingLatencyMs;
  MemoryParameters parameters = DefaultMemoryParameters;
};

// Whether an answer reviews its character, `met` telling whether the answers before it left the
// character a memory. The drill and Daily Practice teach a character, so their answers always
// count; what copy practice hears counts only for a character they have introduced, so that
// one never taught is neither asked nor due. Sending practice is judged by its own analysis
// of the keying.
bool reviewsMemory(const ReviewAnswer& answer, bool met);
// One answer more for its character. Answers are applied in the order they were given.
void applyAnswer(CharacterMemory& memory, const ReviewAnswer& answer, const ReplaySettings& settings = {});
// Every character's memory from its answers, in the order given; sorted by character.
std::vector<CharacterMemory> replayAnswers(std::span<const ReviewAnswer> answers,
                                           const ReplaySettings& settings = {});

// The same replay fed one answer at a time, for answers streamed from the record.
class MemoryReplay {
public:
  explicit MemoryReplay(const ReplaySettings& settings = {}) : settings_(settings) {}
  void add(const ReviewAnswer& answer);
  // The memories so far, in the order their characters were first met.
  const std::vector<CharacterMemory>& memories() const { return memories_; }
  // Sorted by character; the replay is spent.
  std::vector<CharacterMemory> take();

private:
  ReplaySettings settings_;
  std::vector<CharacterMemory> memories_;
  std::vector<int> indexOf_; // characters are few: an index by code finds each one's memory
};

// Chance of recall on `day`; 0 for a track never reviewed. `forgetting`: how many times faster
// than the model this learner forgets (the days since the review count that many times).
double recallOn(const MemoryTrack& track, QDate day, const MemoryParameters& w = DefaultMemoryParameters,
                double forgetting = 1);
// First day on which the recall is below the target; none before the first review.
std::optional<QDate> dueDay(const MemoryTrack& track, const MemoryParameters& w = DefaultMemoryParameters);
// Known: recall at least the target on `day`, and the median recognition of the latest
// KnownRightAnswers right answers (all of them needed) within GoodWithinDits.
bool isKnown(const MemoryTrack& track, QDate day, const MemoryParameters& w = DefaultMemoryParameters,
             double forgetting = 1);
bool recognisedFastEnough(const RecentRecognition& recent);
// Answered accurately: at least AccurateAnswers of the latest answers, 90 % of them right.
inline constexpr int AccurateAnswers = 5;
bool isAccurate(const MemoryTrack& track);

// The noise step a character is hardened at: the mildest step not yet known in noise;
// none while it is not known clean with HardeningMinStability.
std::optional<double> hardeningSnr(const CharacterMemory& memory, QDate day,
                                   const MemoryParameters& w = DefaultMemoryParameters);
// The hardest noise step at which the character is known (mastery in noise); none yet.
std::optional<double> masteredSnr(const CharacterMemory& memory, QDate day,
                                  const MemoryParameters& w = DefaultMemoryParameters);

} // namespace lerno::review
