#pragma once
// Where rendered samples go: the sound card, nowhere, or a recording for tests.
#include "sound/AudioFormat.h"
#include "sound/OutputProcessor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

namespace lerno {

class SampleRing;
class DrainingDevice;

// An output's ring and the device draining it, for feeding without waiting (CharacterFeed).
struct RingToFeed {
  SampleRing* ring = nullptr; // none: the output cannot take samples (it has failed)
  DrainingDevice* device = nullptr;
  std::uint64_t graceMs = 0; // milliseconds a stream just started may take to begin draining
};

// When a blocking play returns. A text is sent best once the character's trailing silence has
// nearly played, so that the next one follows while that little is left; a drill character
// as soon as its last tone has sounded, so that a key pressed during the silence after it
// is timed when it comes.
enum class PlayUntil { NextCharacterDue, ToneEnd };

class AudioBackend {
public:
  // open() answers this when the output is still being opened; openResult() tells later.
  static constexpr int OpenPending = -1;

  virtual ~AudioBackend() = default;
  // Opens the output, or opens it again after close(). 0 on success, otherwise a wave
  // error code: 6 no output device, 32 format refused, 4 device busy, 1 anything else; or
  // OpenPending.
  virtual int open() = 0;
  // What the last open() that answered OpenPending came to; OpenPending while it runs.
  virtual int openResult() { return OpenPending; }
  // The output stopped answering by itself (a sound server gone), found without a character
  // waiting on it: close it and open it again.
  virtual bool failed() { return false; }
  // Nothing is queued and nothing will be for a while: stop asking the device for samples,
  // so an idle program costs nothing. The next ringToFeed() starts the output again.
  virtual void rest() {}
  // Starts a resting output again with nothing queued, so that what the output processor adds
  // (band noise) is heard at once.
  virtual void wake() {}
  // While on, the output runs with the smallest blocks and latency it can keep up with, for
  // a sidetone that must follow a key at once.
  virtual void setLowLatency(bool) {}
  virtual void close() = 0;
  // The one way in for samples: starts a resting output and hands out its ring for a
  // character ending in `trailingSilence` samples of silence; none when the output cannot
  // take samples.
  virtual RingToFeed ringToFeed(std::size_t trailingSilence) = 0;
  // Every block leaving for the converter goes through `processor` (none: untouched). It
  // must outlive the output.
  virtual void setOutputProcessor(OutputProcessor*) {}
};

} // namespace lerno
