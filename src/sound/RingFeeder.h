#pragma once
// The producer's side of a ring-fed output: hand one character to the ring (in pieces when
// it is longer than the ring) and wait until it has sounded, never hanging on a dead output.
#include "sound/SampleRing.h"

#include <cstdint>
#include <span>

namespace lerno {

// What the feeder needs to know of the device that drains the ring.
class DrainingDevice {
public:
  virtual ~DrainingDevice() = default;
  // Stream position (in ring samples) that has reached the digital-to-analogue converter.
  virtual std::uint64_t samplesAtDac() = 0;
  // Lets a little time pass while the device drains the ring.
  virtual void pause() = 0;
  // A steady millisecond count, for the give-up deadline.
  virtual std::uint64_t nowMs() = 0;
};

// Silence kept queued when a character returns, so that the next one can follow without a
// gap while it is being rendered.
constexpr std::size_t QueuedSilence = 1200; // samples (100 ms)

// Writes `samples` to the ring and returns true once the first `audibleEnd` samples have
// reached the converter and at most QueuedSilence samples of the character are still
// waiting in the ring. False when the device stopped draining: the wait ran past the
// character's length plus one second.
bool FeedAndWait(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                 std::size_t audibleEnd);

} // namespace lerno
