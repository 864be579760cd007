#pragma once
// The producer's side of a ring-fed output: hand one character to the ring (in pieces when
// it is longer than the ring) and wait until it has sounded, never hanging on a dead output.
#include "sound/AudioBackend.h"
#include "sound/SampleRing.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <optional>
#include <span>

namespace lerno {

// When chosen ring positions sound. The producer marks a position before it writes the
// samples up to it (the end of a character's last tone); the audio thread notes when the
// sample just before it reaches the converter; the producer takes that moment. This is what
// reaction times are measured from, and what tells a caller that queued a character without
// waiting that its last tone has sounded. One producer, one audio thread, no lock.
class SoundingMarks {
public:
  static constexpr std::size_t Capacity = 64; // marks waiting at once
  struct Sounded {
    std::uint64_t position;
    std::optional<std::int64_t> atNs; // empty: dropped from the ring unplayed
  };

  // Producer: false when Capacity marks wait already.
  bool add(std::uint64_t position);
  // Audio thread: a callback took `taken` ring samples from ring position `begin`; the first
  // of them reaches the converter at `bufferAtNs`.
  void onCallback(std::uint64_t begin, std::size_t taken, std::int64_t bufferAtNs);
  // Producer: the oldest mark, once the audio thread has passed it.
  std::optional<Sounded> take();
  // Producer: when `position` sounded, taking every mark up to it; empty when it was not
  // marked, has not sounded yet, or was dropped.
  std::optional<std::int64_t> soundedAt(std::uint64_t position);

private:
  std::array<std::uint64_t, Capacity> positions_{};
  std::array<std::int64_t, Capacity> atNs_{};
  std::atomic<std::uint64_t> added_{0};
  std::atomic<std::uint64_t> passed_{0}; // marks the audio thread has timed
  std::uint64_t taken_ = 0;              // producer only
};

// What the feeder needs to know of the device that drains the ring.
class DrainingDevice {
public:
  virtual ~DrainingDevice() = default;
  // Stream position (in ring samples) that has reached the digital-to-analogue converter.
  virtual std::uint64_t samplesAtDac() = 0;
  // Lets a little time pass while the device drains the ring.
  virtual void pause() = 0;
  // A steady millisecond count, for the give-up deadline.
  virtual std::uint64_t nowMs() = 0;
  // Where the device notes when marked positions sound; none: it does not.
  virtual SoundingMarks* marks() { return nullptr; }
  // A character is handed to the ring, and is done with: for a recording device in tests.
  virtual void characterFed(std::span<const std::int16_t>) {}
  virtual void characterDone() {}
};

// When ring samples reach the converter, learned from the audio callbacks: the callback
// says where the last ring sample it took will sound; the user-interface thread asks how far
// the converter has got. Callbacks that find the ring empty play silence and teach nothing
// about ring samples, so they leave the anchor alone.
class DacAnchor {
public:
  // Audio thread: a callback took `taken` ring samples ending at ring position `end`; the
  // first frame of its buffer reaches the converter at `bufferAtNs`.
  void onCallback(std::uint64_t end, std::size_t taken, std::int64_t bufferAtNs);
  // Any thread: ring samples that have reached the converter by `nowNs`. Never early.
  std::uint64_t samplesAtDac(std::int64_t nowNs) const;

private:
  // The last two callbacks that took samples: the earlier one still times the samples
  // before the latest buffer until that buffer starts to sound.
  std::atomic<std::uint32_t> seq_{0};
  std::atomic<std::uint64_t> end_{0};
  std::atomic<std::int64_t> firstAtNs_{0};
  std::atomic<std::int64_t> lastAtNs_{0};
  std::atomic<std::uint64_t> previousEnd_{0};
  std::atomic<std::int64_t> previousLastAtNs_{0};
};

// Silence kept queued when a character returns, so that the next one can follow without a
// gap while it is being rendered.
constexpr std::size_t QueuedSilence = 1200; // samples (100 ms)

// Time the user-interface thread is allowed for rendering and feeding the next character.
constexpr double NextCharacterMargin = 0.03; // seconds

// The output latency to ask for (seconds): `wanted`, but not below `shortest`, and short
// enough that the callback does not read through a character's trailing silence
// (`trailingSilence` samples) before the next character can arrive. PlayChar returns when
// the audible end reaches the converter; by then the callback has read a latency further.
double FittedLatency(double wanted, double shortest, std::size_t trailingSilence);

// How long a stream that has just been started may take to begin draining: a sound server
// may first have to wake its device.
constexpr std::uint64_t StartGraceMs = 3000;
// What is left of that grace at `nowMs` for a stream started at `startedAtMs`: a stream woken
// for the band's noise just before its first character still gets the rest of it.
constexpr std::uint64_t StartGraceLeftMs(std::uint64_t startedAtMs, std::uint64_t nowMs) {
  const std::uint64_t since = nowMs >= startedAtMs ? nowMs - startedAtMs : 0;
  return since < StartGraceMs ? StartGraceMs - since : 0;
}

struct Fed {
  bool sounded = false; // false: the device stopped draining
  // When the last audible sample reached the converter, on the device's clock (nanoseconds);
  // empty when the character has no tone or the device keeps no marks.
  std::optional<std::int64_t> toneEndNs;
};

// One character on its way through the ring, fed without waiting: each step writes what
// fits of it and says how far it has got. The blocking play and the non-blocking player
// both go through this, so they mark, feed and give up alike.
class CharacterFeed {
public:
  enum class Progress { Feeding, Done, Stalled };
  // Marks the end of the first `audibleEnd` samples (dropping marks left by characters that
  // never sounded) and writes what fits. Done once that end has reached the converter and,
  // unless `until` is ToneEnd, at most QueuedSilence samples of the character still wait in
  // the ring. Stalled when the device stopped draining: that took longer than the
  // character's length plus one second, plus `graceMs`. `samples` must outlive the feed.
  CharacterFeed(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                std::size_t audibleEnd, PlayUntil until = PlayUntil::NextCharacterDue, std::uint64_t graceMs = 0);
  Progress step();
  // Whether the first `audibleEnd` samples have reached the converter.
  bool toneSounded();
  // When they did, on the device's clock (nanoseconds); empty before, for a character with
  // no tone, or when the device keeps no marks.
  std::optional<std::int64_t> toneEndNs() const { return toneEndNs_; }

private:
  SampleRing& ring_;
  DrainingDevice& device_;
  std::span<const std::int16_t> samples_;
  std::uint64_t deadline_; // milliseconds, the device's clock
  std::uint64_t soundedAt_;
  std::uint64_t drainedTo_;
  bool marked_ = false;
  bool toneSounded_ = false;
  std::optional<std::int64_t> toneEndNs_;
  std::size_t fed_ = 0;
};

// Feeds `samples` (see CharacterFeed) and returns once done, or not sounded when stalled.
Fed FeedAndWait(SampleRing& ring, DrainingDevice& device, std::span<const std::int16_t> samples,
                std::size_t audibleEnd, PlayUntil until = PlayUntil::NextCharacterDue, std::uint64_t graceMs = 0);

} // namespace lerno
