#pragma once
// Where rendered samples go: the sound card, nowhere, or a recording for tests.
#include "sound/AudioFormat.h"
#include "sound/OutputProcessor.h"

#include <cstdint>
#include <memory>
#include <span>

namespace lerno {

class AudioBackend {
public:
  virtual ~AudioBackend() = default;
  // Opens the output, or opens it again after close(). 0 on success, otherwise a wave
  // error code: 6 no output device, 32 format refused, 4 device busy, 1 anything else.
  virtual int open() = 0;
  // Plays one character and returns once its first `audibleEnd` samples have sounded; the
  // rest (silence) may still be queued. False when the output stopped answering.
  virtual bool play(std::span<const std::int16_t> samples, std::size_t audibleEnd) = 0;
  // Nothing is queued and nothing will be for a while: stop asking the device for samples,
  // so an idle program costs nothing. The next play() starts the output again.
  virtual void rest() {}
  // Starts a resting output again with nothing queued, so that what the output processor adds
  // (band noise) is heard at once.
  virtual void wake() {}
  virtual void close() = 0;
  // Every block leaving for the converter goes through `processor` (none: untouched). It
  // must outlive the output.
  virtual void setOutputProcessor(OutputProcessor*) {}
};

// No sound at all.
class SilentBackend : public AudioBackend {
public:
  int open() override { return 0; }
  bool play(std::span<const std::int16_t>, std::size_t) override { return true; }
  void close() override {}
};

} // namespace lerno
