#include "sound/RingFeeder.h"

#include "sound/AudioFormat.h"

#include <algorithm>
#include <limits>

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

bool SoundingMarks::add(std::uint64_t position) {
  const std::uint64_t added = added_.load(std::memory_order_relaxed);
  if (added - taken_ >= Capacity)
    return false;
  positions_[added % Capacity] = position;
  added_.store(added + 1, std::memory_order_release);
  return true;
}

void SoundingMarks::onCallback(std::uint64_t begin, std::size_t taken, std::int64_t bufferAtNs) {
  const std::uint64_t end = begin + taken;
  const std::uint64_t added = added_.load(std::memory_order_acquire);
  std::uint64_t passed = passed_.load(std::memory_order_relaxed);
  for (; passed < added; ++passed) {
    const std::uint64_t position = positions_[passed % Capacity];
    if (position > end)
      break;
    // A mark at or before `begin` was never reached by a callback: the ring dropped it.
    atNs_[passed % Capacity] =
        position > begin ? bufferAtNs + static_cast<std::int64_t>(position - 1 - begin) * 1000000000 / SampleRate
                         : std::numeric_limits<std::int64_t>::min();
  }
  passed_.store(passed, std::memory_order_release);
}

std::optional<SoundingMarks::Sounded> SoundingMarks::take() {
  if (taken_ == passed_.load(std::memory_order_acquire))
    return std::nullopt;
  const std::size_t slot = taken_ % Capacity;
  ++taken_;
  const std::int64_t atNs = atNs_[slot];
  return Sounded{positions_[slot], atNs == std::numeric_limits<std::int64_t>::min() ? std::nullopt
                                                                                    : std::optional(atNs)};
}

std::optional<std::int64_t> SoundingMarks::soundedAt(std::uint64_t position) {
  while (const auto mark = take()) {
    if (mark->position == position)
      return mark->atNs;
    if (mark->position > position)
      return std::nullopt;
  }
  return std::nullopt;
}

double FittedLatency(double wanted, double shortest, std::size_t trailingSilence) {
  const double room = static_cast<double>(trailingSilence) / SampleRate - NextCharacterMargin;
  return std::max(shortest, std::min(wanted, room));
}

CharacterFeed::CharacterFeed(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                             std::size_t audibleEnd, PlayUntil until, std::uint64_t graceMs)
    : ring_(ring), device_(device), samples_(samples),
      deadline_(device.nowMs() + samples.size() * 1000 / SampleRate + 1000 + graceMs),
      soundedAt_(ring.written() + audibleEnd),
      drainedTo_(until == PlayUntil::ToneEnd ? ring.written()
                                             : ring.written() + samples.size() - std::min(samples.size(), QueuedSilence)) {
  // Marked before the samples are written, so the callback cannot pass it unseen.
  // Marks left by characters that never sounded (a stalled device) are dropped first.
  if (SoundingMarks* marks = device.marks()) {
    while (marks->take()) {
    }
    marked_ = audibleEnd > 0 && marks->add(soundedAt_);
  }
  device.characterFed(samples);
  fed_ = ring.write(samples);
}

bool CharacterFeed::toneSounded() {
  if (!toneSounded_ && device_.samplesAtDac() >= soundedAt_) {
    toneSounded_ = true;
    // The device reports the audible end at the converter only after the callback that
    // took it, so its mark has been timed by now.
    if (marked_)
      toneEndNs_ = device_.marks()->soundedAt(soundedAt_);
  }
  return toneSounded_;
}

CharacterFeed::Progress CharacterFeed::step() {
  if (fed_ < samples_.size())
    fed_ += ring_.write(samples_.subspan(fed_));
  if (fed_ == samples_.size() && toneSounded() && ring_.read() >= drainedTo_) {
    device_.characterDone();
    return Progress::Done;
  }
  return device_.nowMs() > deadline_ ? Progress::Stalled : Progress::Feeding;
}

Fed FeedAndWait(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                std::size_t audibleEnd, PlayUntil until, std::uint64_t graceMs) {
  CharacterFeed feed(ring, device, samples, audibleEnd, until, graceMs);
  for (;;) {
    switch (feed.step()) {
    case CharacterFeed::Progress::Done: return {true, feed.toneEndNs()};
    case CharacterFeed::Progress::Stalled: return {};
    case CharacterFeed::Progress::Feeding: device.pause(); break;
    }
  }
}

} // namespace lerno
