/*
 * Simulates a device draining the shared sample ring. Time moves only in pause(), by one 10 ms
 * period per call, either on the manual clock or on an internal counter. While the device is
 * answering and not resting, each pause() reads one period, passes it through the processor,
 * records it in output and notes when it reaches the converter. inFlight_ keeps the read positions
 * of the periods still within latencySamples of the converter. atDac_ advances as those periods
 * leave, and drain() and characterDone() depend on it.
 */
#include "sound/CaptureBackend.h"

#include "platform/Clock.h"

#include <algorithm>

namespace lerno {

// Counts every attempt, failed ones included; a nonzero openResult returns before closed is
// cleared.
int CaptureBackend::open() {
  ++opens;
  if (openResult != 0)
    return openResult;
  // A new stream: what the failed one left unplayed is gone.
  closed = false;
  ring_.dropUnread();
  inFlight_.clear();
  // With nothing in flight, the converter has reached everything read so far.
  atDac_ = ring_.read();
  return 0;
}

void CaptureBackend::rest() {
  drain();
  if (!resting)
    ++rests;
  resting = true;
}

void CaptureBackend::wake() {
  if (resting) {
    resting = false;
    ++restarts;
  }
}

void CaptureBackend::characterFed(std::span<const std::int16_t> samples) {
  if (answering)
    segments.emplace_back(samples.begin(), samples.end());
}

RingToFeed CaptureBackend::ringToFeed(std::size_t) {
  wake();
  return {&ring_, this, 0};
}

std::uint64_t CaptureBackend::nowMs() { return clock_ ? clock_->now : virtualMs_; }

double CaptureBackend::soundedAtMs(std::size_t index) const {
  // For example, index 250 lies in period 2, 10 samples in, which is about 0.83 ms after that
  // period's time.
  return static_cast<double>(periodAtNs_.at(index / PeriodSamples)) / 1e6 +
         static_cast<double>(index % PeriodSamples) * 1000.0 / SampleRate;
}

std::optional<double> CaptureBackend::lastSoundSoundedAtMs() const {
  const auto last = std::find_if(output.rbegin(), output.rend(), [](std::int16_t s) { return s != 0; });
  if (last == output.rend())
    return std::nullopt;
  // rend() - last counts the samples up to one past the one found, hence the minus one.
  return soundedAtMs(static_cast<std::size_t>(output.rend() - last) - 1);
}

void CaptureBackend::pause() {
  if (clock_)
    clock_->advance(PeriodMs);
  else
    virtualMs_ += PeriodMs;
  // The clock moves even when nothing is played, so a stopped device still lets time pass.
  if (!answering || resting)
    return;
  // The period read now reaches the converter once the periods ahead of it have played:
  // it ends there `latencySamples` of playing time from now.
  const std::int64_t atNs = static_cast<std::int64_t>(nowMs()) * 1000000 +
                            (static_cast<std::int64_t>(latencySamples) - static_cast<std::int64_t>(PeriodSamples)) *
                                1000000000 / SampleRate;
  std::int16_t period[PeriodSamples];
  const std::uint64_t begin = ring_.read();
  marks_.onCallback(begin, ring_.readOrSilence(period), atNs);
  periodAtNs_.push_back(atNs);
  if (processor_)
    processor_->process(period);
  output.insert(output.end(), period, period + PeriodSamples);
  inFlight_.push_back(ring_.read());
  // Keeps at most 480 / 120 = 4 periods; pushing a fifth period moves the oldest read position
  // into atDac_.
  while (inFlight_.size() * PeriodSamples > latencySamples) {
    atDac_ = inFlight_.front();
    inFlight_.pop_front();
  }
}

void CaptureBackend::drain() {
  // Checks answering because pause() moves nothing while the device is not answering, and this
  // loop would never end.
  while (answering && atDac_ < ring_.written())
    pause();
}

void CaptureBackend::playFor(std::uint32_t ms) {
  // Rounds up to whole periods: 15 ms plays two periods.
  for (std::uint32_t played = 0; played < ms; played += PeriodMs)
    pause();
}

} // namespace lerno
