#pragma once
// The band conditions on the real-time output: the user-interface thread hands over new
// settings, the audio thread picks them up at its next block, with no lock between them.
#include "conditions/ConditionsMixer.h"
#include "platform/TripleBuffer.h"
#include "sound/OutputProcessor.h"

#include <atomic>
#include <optional>

namespace lerno {

class LiveConditions final : public OutputProcessor {
public:
  // User-interface thread. Cheap when nothing changed.
  void configure(const ConditionSettings& settings, double pitchHz);
  void setSettings(const ConditionSettings& settings) { configure(settings, pitchHz_); }
  void setPitch(double pitchHz) { configure(own_, pitchHz); }
  // The learner's own settings: what the Conditions window shows and saves.
  const ConditionSettings& settings() const { return own_; }
  // User-interface thread: noise at this ratio over the learner's own settings, for one
  // practice item; none takes it away. The learner's settings, changed meanwhile or not,
  // are never touched by it.
  void setNoiseOverlay(std::optional<double> snrDb);
  // What is heard: the learner's settings with the overlay.
  const ConditionSettings& heard() const { return last_.settings; }
  // User-interface thread: something is being practised. The noise and the other station
  // sound only then; they fade in and out as practice starts and stops.
  void setPractising(bool practising);
  void process(std::span<std::int16_t> block) noexcept override;
  // True while the band sounds of its own: noise or the other station, during practice.
  bool active() const noexcept override { return active_.load(std::memory_order_relaxed); }

private:
  struct Config {
    ConditionSettings settings;
    double pitchHz = 0.0;
  };
  TripleBuffer<Config> configs_;
  void publish();

  ConditionSettings own_{};                // user-interface thread
  double pitchHz_ = 0.0;                   // user-interface thread
  std::optional<double> overlaySnrDb_;     // user-interface thread
  Config last_{};        // user-interface thread: what it handed over last
  std::atomic<bool> active_{false};
  std::atomic<bool> practising_{false};
  ConditionsMixer mixer_;  // audio thread only
  double bandLevel_ = 0.0; // audio thread only: the fade of the band's own sounds, silent at start
};

// The one instance on the program's real-time output.
LiveConditions& liveConditions();

} // namespace lerno
