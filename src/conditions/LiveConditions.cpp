#include "conditions/LiveConditions.h"

namespace lerno {

void LiveConditions::configure(const ConditionSettings& settings, double pitchHz) {
  own_ = settings;
  pitchHz_ = pitchHz;
  publish();
}

void LiveConditions::setNoiseOverlay(std::optional<double> snrDb) {
  overlaySnrDb_ = snrDb;
  publish();
}

void LiveConditions::publish() {
  Config config{own_, pitchHz_};
  if (overlaySnrDb_) {
    config.settings.noise = true;
    config.settings.snrDb = *overlaySnrDb_;
  }
  if (config.settings == last_.settings && config.pitchHz == last_.pitchHz)
    return;
  last_ = config;
  configs_.toWrite() = config;
  configs_.publish();
  setPractising(practising_.load(std::memory_order_relaxed));
}

void LiveConditions::setPractising(bool practising) {
  practising_.store(practising, std::memory_order_relaxed);
  // The filter and fading only shape what is played: they keep nothing awake.
  const ConditionSettings& s = last_.settings;
  active_.store(practising && (s.noise || s.interference), std::memory_order_relaxed);
}

void LiveConditions::process(std::span<std::int16_t> block) noexcept {
  if (configs_.update()) {
    const Config& config = configs_.read();
    // Builds in place: the mixer holds its processors by value, nothing is allocated. The
    // fade goes on where it stood.
    const double level = bandLevel_;
    mixer_ = ConditionsMixer(config.settings, config.pitchHz);
    mixer_.setBandLevel(level);
  }
  mixer_.setBandSounding(practising_.load(std::memory_order_relaxed));
  mixer_.process(block);
  bandLevel_ = mixer_.bandLevel();
}

LiveConditions& liveConditions() {
  static LiveConditions live;
  return live;
}

} // namespace lerno
