#pragma once
// Measuring how long the learner takes to press a key once they know which: a plain beep
// after a random wait, Space as fast as they can, about fifteen times; the median is their
// typing latency. Plain state driven by the calibration window's events and the clock's ticks.
#include <cstdint>
#include <optional>
#include <vector>

namespace lerno::review {

inline constexpr int CalibrationTrials = 15;
inline constexpr std::uint32_t CalibrationBeepMs = 100;
inline constexpr std::uint32_t MinCalibrationWaitMs = 1500;
inline constexpr std::uint32_t MaxCalibrationWaitMs = 4000;
// A press this long after the beep answered something else (the learner looked away): the
// trial is run again rather than spoil the median.
inline constexpr std::uint32_t MaxTypingLatencyMs = 1500;

class TypingCalibration {
public:
  enum class Press {
    Ignored, // not running, or finished
    Early,   // before the beep: the trial starts again with a new wait
    Pending, // during the beep, before its start is known: judged when it is
    Counted, // a trial done
    TooLate, // the trial starts again
  };

  // The random wait before a beep, from a draw in [0, 1).
  static std::uint32_t waitMs(double draw);

  // A new calibration: every trial to do again.
  void start();
  bool running() const { return running_; }
  // The beep of the current trial was queued; its start is not known yet.
  void beepQueued();
  // The beep began sounding at clock tick `onsetTick` (by the output's clock). A press that
  // came while it was on its way is judged now.
  Press beepHeard(std::uint32_t onsetTick);
  Press keyPressed(std::uint32_t tick);
  // No key came within MaxTypingLatencyMs of the beep: TooLate, and the trial starts again.
  Press noKey();

  bool waitingForBeep() const { return running_ && phase_ == Phase::Waiting; }
  int trialsDone() const { return static_cast<int>(latencies_.size()); }
  bool finished() const { return trialsDone() >= CalibrationTrials; }
  // The median of the trials so far; none before the first.
  std::optional<double> medianMs() const;

private:
  enum class Phase { Waiting, Beeping, Listening };
  Press judge(std::uint32_t tick);

  bool running_ = false;
  Phase phase_ = Phase::Waiting;
  std::uint32_t onsetTick_ = 0;
  std::optional<std::uint32_t> pendingPress_;
  std::vector<double> latencies_; // milliseconds
};

} // namespace lerno::review
