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
  virtual ~AudioBackend() = default;
  // Opens the output, or opens it again after close(). 0 on success, otherwise a wave
  // error code: 6 no output device, 32 format refused, 4 device busy, 1 anything else.
  virtual int open() = 0;
  // Plays one character and returns once its first `audibleEnd` samples have sounded and,
  // unless `until` is ToneEnd, most of the rest (silence) too. False when the output stopped
  // answering.
  virtual bool play(std::span<const std::int16_t> samples, std::size_t audibleEnd,
                    PlayUntil until = PlayUntil::NextCharacterDue) = 0;
  // How long ago (milliseconds, by the output's own clock) the last audible sample of the
  // character play() last returned for reached the converter: when the learner heard its
  // end. Empty when it had no tone or did not sound.
  virtual std::optional<double> msSinceToneEnd() { return std::nullopt; }
  // Nothing is queued and nothing will be for a while: stop asking the device for samples,
  // so an idle program costs nothing. The next play() starts the output again.
  virtual void rest() {}
  // Starts a resting output again with nothing queued, so that what the output processor adds
  // (band noise) is heard at once.
  virtual void wake() {}
  // While on, the output runs with the smallest blocks and latency it can keep up with, for
  // a sidetone that must follow a key at once.
  virtual void setLowLatency(bool) {}
  virtual void close() = 0;
  // For a player that must not block: starts a resting output and hands out its ring.
  virtual RingToFeed ringToFeed() { return {}; }
  // Every block leaving for the converter goes through `processor` (none: untouched). It
  // must outlive the output.
  virtual void setOutputProcessor(OutputProcessor*) {}
};

// No sound at all.
class SilentBackend : public AudioBackend {
public:
  int open() override { return 0; }
  bool play(std::span<const std::int16_t>, std::size_t, PlayUntil) override { return true; }
  void close() override {}
};

} // namespace lerno
