#include "sound/CaptureBackend.h"

#include "platform/Clock.h"

namespace lerno {

int CaptureBackend::open() {
  ++opens;
  if (openResult != 0)
    return openResult;
  // A new stream: what the failed one left unplayed is gone.
  closed = false;
  ring_.dropUnread();
  inFlight_.clear();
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

bool CaptureBackend::play(std::span<const std::int16_t> samples, std::size_t audibleEnd) {
  if (answering)
    segments.emplace_back(samples.begin(), samples.end());
  wake();
  if (!FeedAndWait(ring_, *this, samples, audibleEnd))
    return false;
  returnedAt.emplace_back(atDac_, ring_.read());
  if (clock_)
    clock_->advance(static_cast<std::uint32_t>(samples.size() * 1000 / SampleRate));
  return true;
}

void CaptureBackend::pause() {
  virtualMs_ += PeriodSamples * 1000 / SampleRate;
  if (!answering || resting)
    return;
  std::int16_t period[PeriodSamples];
  ring_.readOrSilence(period);
  if (processor_)
    processor_->process(period);
  output.insert(output.end(), period, period + PeriodSamples);
  inFlight_.push_back(ring_.read());
  while (inFlight_.size() * PeriodSamples > latencySamples) {
    atDac_ = inFlight_.front();
    inFlight_.pop_front();
  }
}

void CaptureBackend::drain() {
  while (answering && atDac_ < ring_.written())
    pause();
}

} // namespace lerno
