#include "sound/RingFeeder.h"

#include "sound/AudioFormat.h"

namespace lerno {

bool FeedAndWait(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                 std::size_t audibleEnd) {
  const std::uint64_t deadline = device.nowMs() + samples.size() * 1000 / SampleRate + 1000;
  const std::uint64_t start = ring.written();
  const std::uint64_t soundedAt = start + audibleEnd;
  const std::uint64_t drainedTo = start + samples.size() - std::min(samples.size(), QueuedSilence);

  std::size_t fed = ring.write(samples);
  while (fed < samples.size() || device.samplesAtDac() < soundedAt || ring.read() < drainedTo) {
    if (device.nowMs() > deadline)
      return false;
    device.pause();
    if (fed < samples.size())
      fed += ring.write(samples.subspan(fed));
  }
  return true;
}

} // namespace lerno
