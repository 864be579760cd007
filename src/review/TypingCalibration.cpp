/*
 * Runs the typing-latency trials as a three-phase state machine: Waiting until the beep is queued,
 * Beeping until its onset tick is known, then Listening until a press or a timeout. judge ends
 * each trial by returning to Waiting. It keeps a latency only when that latency lies between the
 * onset and MaxTypingLatencyMs. After CalibrationTrials kept latencies, running_ turns off and
 * every later call is Ignored.
 */
#include "review/TypingCalibration.h"

#include "record/RecordStats.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace lerno::review {

std::uint32_t TypingCalibration::waitMs(double draw) {
  const double span = MaxCalibrationWaitMs - MinCalibrationWaitMs;
  // For example a draw of 0.5 gives 1500 + floor(0.5 × 2500) = 2750 ms; a draw outside [0, 1] is
  // clamped first, so 1.0 gives 4000.
  return MinCalibrationWaitMs + static_cast<std::uint32_t>(std::floor(std::clamp(draw, 0.0, 1.0) * span));
}

void TypingCalibration::start() {
  running_ = true;
  phase_ = Phase::Waiting;
  // A leftover pending press and old latencies are cleared, so a restart begins with no trials
  // done.
  pendingPress_.reset();
  latencies_.clear();
}

void TypingCalibration::beepQueued() {
  if (running_ && phase_ == Phase::Waiting)
    phase_ = Phase::Beeping;
}

TypingCalibration::Press TypingCalibration::beepHeard(std::uint32_t onsetTick) {
  if (!running_ || phase_ != Phase::Beeping)
    return Press::Ignored;
  phase_ = Phase::Listening;
  onsetTick_ = onsetTick;
  // A press kept during Beeping is judged against the onset that has just arrived, and is taken
  // out so it is judged only once.
  if (const auto press = std::exchange(pendingPress_, std::nullopt))
    return judge(*press);
  return Press::Ignored;
}

TypingCalibration::Press TypingCalibration::keyPressed(std::uint32_t tick) {
  if (!running_)
    return Press::Ignored;
  switch (phase_) {
  case Phase::Waiting:
    return Press::Early;
  case Phase::Beeping:
    // Only the first press during the beep is kept; later ones still answer Pending.
    if (!pendingPress_)
      pendingPress_ = tick;
    return Press::Pending;
  case Phase::Listening:
    break;
  }
  return judge(tick);
}

TypingCalibration::Press TypingCalibration::noKey() {
  if (!running_ || phase_ != Phase::Listening)
    return Press::Ignored;
  phase_ = Phase::Waiting;
  return Press::TooLate;
}

TypingCalibration::Press TypingCalibration::judge(std::uint32_t tick) {
  phase_ = Phase::Waiting;
  // The tick wraps; a difference past half its range is a press before the onset.
  const std::uint32_t latency = tick - onsetTick_;
  // Example: a press at tick 990 with onset 1000 gives 4294967286, above 0x80000000, so Early; a
  // press at 1250 gives 250 and counts.
  if (latency > 0x8000'0000u)
    return Press::Early;
  if (latency > MaxTypingLatencyMs)
    return Press::TooLate;
  latencies_.push_back(latency);
  if (finished())
    running_ = false;
  return Press::Counted;
}

std::optional<double> TypingCalibration::medianMs() const {
  return record::median(latencies_);
}

} // namespace lerno::review
