#include "sound/RingFeeder.h"

#include "sound/AudioFormat.h"

#include <algorithm>

namespace lerno {

namespace {
// Samples up to `end` sound one sample period apart, the last at `lastAtNs`; earlier
// ones may have sounded sooner still, never later.
std::uint64_t soundedBy(std::uint64_t end, std::int64_t lastAtNs, std::int64_t nowNs) {
  if (nowNs >= lastAtNs)
    return end;
  const std::int64_t ahead = ((lastAtNs - nowNs) * SampleRate + 999999999) / 1000000000;
  return end > static_cast<std::uint64_t>(ahead) ? end - static_cast<std::uint64_t>(ahead) : 0;
}
} // namespace

void DacAnchor::onCallback(std::uint64_t end, std::size_t taken, std::int64_t bufferAtNs) {
  if (taken == 0)
    return;
  const std::int64_t lastAtNs = bufferAtNs + static_cast<std::int64_t>(taken - 1) * 1000000000 / SampleRate;
  // A sequence lock: the reader retries while a write is under way. Every access is
  // sequentially consistent, so no fence is needed (and ThreadSanitizer can follow it);
  // at one callback every few milliseconds the cost does not matter.
  const std::uint32_t seq = seq_.load();
  seq_.store(seq + 1);
  previousEnd_.store(end_.load());
  previousLastAtNs_.store(lastAtNs_.load());
  end_.store(end);
  firstAtNs_.store(bufferAtNs);
  lastAtNs_.store(lastAtNs);
  seq_.store(seq + 2);
}

std::uint64_t DacAnchor::samplesAtDac(std::int64_t nowNs) const {
  for (;;) {
    const std::uint32_t before = seq_.load();
    const std::uint64_t end = end_.load();
    const std::int64_t firstAtNs = firstAtNs_.load();
    const std::int64_t lastAtNs = lastAtNs_.load();
    const std::uint64_t previousEnd = previousEnd_.load();
    const std::int64_t previousLastAtNs = previousLastAtNs_.load();
    if (before % 2 == 0 && seq_.load() == before)
      return nowNs >= firstAtNs ? soundedBy(end, lastAtNs, nowNs) : soundedBy(previousEnd, previousLastAtNs, nowNs);
  }
}

double FittedLatency(double wanted, double shortest, std::size_t trailingSilence) {
  const double room = static_cast<double>(trailingSilence) / SampleRate - NextCharacterMargin;
  return std::max(shortest, std::min(wanted, room));
}

bool FeedAndWait(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                 std::size_t audibleEnd, std::uint64_t graceMs) {
  const std::uint64_t deadline = device.nowMs() + samples.size() * 1000 / SampleRate + 1000 + graceMs;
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
