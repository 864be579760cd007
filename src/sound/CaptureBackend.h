#pragma once
// An output for tests: a simulated device that drains the same ring as the real one, on a
// virtual time line: the manual clock, when given, which moves 10 ms with every period the
// device plays. Records every character fed to it, every sample the device played and
// when each reached the converter.
#include "sound/AudioBackend.h"
#include "sound/RingFeeder.h"

#include <deque>
#include <optional>
#include <utility>
#include <vector>

namespace lerno {

class ManualClock;

class CaptureBackend : public AudioBackend, private DrainingDevice {
public:
  static constexpr std::size_t PeriodSamples = 120; // one simulated callback
  static constexpr std::uint32_t PeriodMs = 10;

  explicit CaptureBackend(ManualClock* clock = nullptr) : clock_(clock) {}
  int open() override;
  bool failed() override { return dead; }
  // Plays out what is queued, as the idle seconds before a rest would, then stops: the
  // device plays nothing until the next character starts it again.
  void rest() override;
  void wake() override;
  void close() override { closed = true; }
  void setLowLatency(bool low) override { lowLatency = low; }
  RingToFeed ringToFeed(std::size_t trailingSilence) override;
  void setOutputProcessor(OutputProcessor* processor) override { processor_ = processor; }
  // Lets the device play out whatever is still queued.
  void drain();
  // Lets the device play for `ms` (whole periods), as time passes for a player that does
  // not wait.
  void playFor(std::uint32_t ms);

  int openResult = 0;                              // what open() reports
  bool answering = true;                           // false: the device stops draining
  bool closed = false;
  bool dead = false;                               // what failed() reports: gone by itself
  int opens = 0;                                   // calls of open()
  bool resting = false;
  bool lowLatency = false;                         // what setLowLatency() asked for
  int rests = 0, restarts = 0;
  std::size_t latencySamples = 480;                // from the ring to the converter
  std::vector<std::vector<std::int16_t>> segments; // one per character fed while answering
  std::vector<std::int16_t> output;                // every sample the device played
  // For each character done with: the ring position that had reached the converter, and the
  // one the device had read, when its feed was done.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> returnedAt;
  std::uint64_t ringPosition() const { return ring_.written(); }
  // When output sample `index` reached the converter, in milliseconds of the virtual time line.
  double soundedAtMs(std::size_t index) const;
  // When the last sample that is not silence reached the converter; empty when all is silence.
  std::optional<double> lastSoundSoundedAtMs() const;

private:
  std::uint64_t samplesAtDac() override { return atDac_; }
  void pause() override;
  std::uint64_t nowMs() override;
  SoundingMarks* marks() override { return &marks_; }
  void characterFed(std::span<const std::int16_t> samples) override;
  void characterDone() override { returnedAt.emplace_back(atDac_, ring_.read()); }

  ManualClock* clock_;
  OutputProcessor* processor_ = nullptr;
  SampleRing ring_{32768};
  SoundingMarks marks_;
  std::uint64_t virtualMs_ = 0; // without a manual clock
  std::vector<std::int64_t> periodAtNs_; // when each played period's first sample sounds
  std::uint64_t atDac_ = 0;
  // Ring positions read by each period still between the ring and the converter.
  std::deque<std::uint64_t> inFlight_;
};

} // namespace lerno
