#pragma once
// When to try again an output that failed while playing: a second after the failure, then
// twice as long after every try that fails too, so that a sound server that has gone costs
// next to nothing and one that comes back is found soon.
#include <algorithm>
#include <cstdint>

namespace lerno {

class ReopenBackoff {
public:
  static constexpr std::uint32_t FirstDelayMs = 1000;
  static constexpr std::uint32_t LongestDelayMs = 8000;

  // The output failed, or a try to open it again did.
  void failed(std::uint32_t nowMs) {
    delayMs_ = lost_ ? std::min(2 * delayMs_, LongestDelayMs) : FirstDelayMs;
    lost_ = true;
    failedAtMs_ = nowMs;
  }
  // A character sounded again.
  void recovered() { lost_ = false; }
  bool lost() const { return lost_; }
  // Time for the next try (the tick wraps like the system's).
  bool due(std::uint32_t nowMs) const { return lost_ && nowMs - failedAtMs_ >= delayMs_; }

private:
  bool lost_ = false;
  std::uint32_t failedAtMs_ = 0;
  std::uint32_t delayMs_ = FirstDelayMs;
};

} // namespace lerno
