#pragma once
// The sound card: one PortAudio output stream, open from start-up to exit, fed through a
// lock-free ring. The callback plays silence whenever the ring is empty.
#include "sound/AudioBackend.h"
#include "sound/RingFeeder.h"


namespace lerno {

class PortAudioBackend : public AudioBackend, private DrainingDevice {
public:
  PortAudioBackend() = default;
  ~PortAudioBackend() override;
  PortAudioBackend(const PortAudioBackend&) = delete;
  PortAudioBackend& operator=(const PortAudioBackend&) = delete;

  int open() override;
  bool play(std::span<const std::int16_t> samples, std::size_t audibleEnd) override;
  void close() override;

  // How often a character arrived to find the ring already played out, the one before it
  // having returned with samples still queued: a gap of ours, when characters are sent
  // back to back. For measurements.
  std::uint64_t ringRanDry() const { return ranDry_; }

  // Runs on the audio thread.
  void fill(std::int16_t* out, std::size_t frames, double dacDelaySeconds);

private:
  std::uint64_t samplesAtDac() override;
  void pause() override;
  std::uint64_t nowMs() override;

  void* stream_ = nullptr; // PaStream
  bool initialized_ = false;
  double outputLatency_ = 0.0; // seconds, when the callback gives no converter time
  SampleRing ring_{32768};
  DacAnchor dac_;
  std::uint64_t queuedAtReturn_ = 0; // samples
  std::uint64_t ranDry_ = 0;
};

} // namespace lerno
