#pragma once
// The sound card: one PortAudio output stream fed through a lock-free ring. The callback
// plays silence whenever the ring is empty. The stream rests (stopped) while there is
// nothing to play, and is opened again after a failure.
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
  bool play(std::span<const std::int16_t> samples, std::size_t audibleEnd, PlayUntil until) override;
  std::optional<double> msSinceToneEnd() override;
  void rest() override;
  void wake() override;
  void setLowLatency(bool low) override;
  // Closes the stream; PortAudio itself stays initialised until destruction, so that a
  // later open() finds the device again at once.
  void close() override;
  RingToFeed ringToFeed() override;
  void setOutputProcessor(OutputProcessor* processor) override { processor_.store(processor); }

  // For measurements: characters that arrived to find the ring played out (when characters
  // are sent back to back, every one after the first that does so follows a gap of ours);
  // callbacks that reported an underflow; the output latency asked for, in seconds.
  std::uint64_t foundRingEmpty() const { return foundEmpty_; }
  std::uint64_t underflows() const { return underflows_.load(); }
  double suggestedLatency() const { return suggestedLatency_; }
  // Audio thread, for measurements: when the first frame of the block being produced will
  // reach the converter, on the steady clock (nanoseconds), as the callback was told.
  std::int64_t blockAtDacNs() const { return blockAtDacNs_.load(std::memory_order_relaxed); }
  // Measurements switch this off to see the load's effect at the starting latency.
  bool widenOnUnderflow = true;

  // Runs on the audio thread: the samples that leave for the converter.
  void fill(std::int16_t* out, std::size_t frames, double dacDelaySeconds);
  void noteUnderflow() { underflows_.fetch_add(1); }

private:
  std::uint64_t samplesAtDac() override;
  void pause() override;
  std::uint64_t nowMs() override;
  SoundingMarks* marks() override { return &marks_; }

  int openStream();
  void closeStream();
  // Before a character: after an underflow (the sound server ran dry and inserted silence)
  // twice the latency is wanted, up to what the character's trailing silence allows; a
  // stream with the fitted latency replaces the running one once nothing audible is queued.
  void fitLatency(std::size_t trailingSilence);
  // Lets what is queued sound, then opens the stream again at `latency` seconds, not started.
  void reopenAt(double latency);
  // Starts a resting stream; `graceMs` is how long it may still take to begin draining, also
  // when wake() has just started it. False when it cannot start.
  bool startDraining(std::uint64_t& graceMs);

  void* stream_ = nullptr; // PaStream
  bool initialized_ = false;
  bool running_ = false;   // started and not resting
  std::uint64_t startedAtMs_ = 0; // when the stream was last started (steady clock)
  int device_ = -1;        // PaDeviceIndex
  double shortestLatency_ = 0.0;  // seconds: the device's low latency, 50 ms at least
  double wantedLatency_ = 0.0;    // seconds: doubled after each underflow
  double suggestedLatency_ = 0.0; // seconds: what the open stream asked for
  double outputLatency_ = 0.0;    // seconds, when the callback gives no converter time
  bool lowLatency_ = false;       // a sidetone is listening for keys
  SampleRing ring_{32768};
  DacAnchor dac_;
  SoundingMarks marks_;
  std::optional<std::int64_t> toneEndNs_; // steady clock, of the last character played
  std::uint64_t foundEmpty_ = 0;
  // The band conditions' hook, read by the callback on every block.
  std::atomic<OutputProcessor*> processor_{nullptr};
  std::atomic<std::uint64_t> underflows_{0};
  std::atomic<std::int64_t> blockAtDacNs_{0};
  std::uint64_t underflowsAtOpen_ = 0;
};

} // namespace lerno
