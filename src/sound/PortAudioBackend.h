#pragma once
// The sound card: one PortAudio output stream, open from start-up to exit, fed through a
// lock-free ring. The callback plays silence whenever the ring is empty.
#include "sound/AudioBackend.h"
#include "sound/RingFeeder.h"

#include <atomic>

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
  void setOutputProcessor(OutputProcessor* processor) override { processor_.store(processor); }

  // How many characters arrived to find the ring played out. When characters are sent back
  // to back, every one after the first that does so follows a gap of ours. For measurements.
  std::uint64_t foundRingEmpty() const { return foundEmpty_; }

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
  std::uint64_t foundEmpty_ = 0;
  // The band conditions' hook, read by the callback on every block.
  std::atomic<OutputProcessor*> processor_{nullptr};
};

} // namespace lerno
