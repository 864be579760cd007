#pragma once
// An output for tests: records every sample, one segment per played character, and moves
// the manual clock by the length of what it plays.
#include "sound/AudioBackend.h"

#include <vector>

namespace lerno {

class ManualClock;

class CaptureBackend : public AudioBackend {
public:
  explicit CaptureBackend(ManualClock* clock = nullptr) : clock_(clock) {}
  int open() override { return openResult; }
  bool play(std::span<const std::int16_t> samples) override;
  void close() override { closed = true; }

  int openResult = 0;                             // what open() reports
  bool answering = true;                          // false: play() reports a dead output
  bool closed = false;
  std::vector<std::vector<std::int16_t>> segments; // one per play() call

private:
  ManualClock* clock_;
};

} // namespace lerno
