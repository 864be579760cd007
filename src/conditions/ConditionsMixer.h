#pragma once
// The band between the renderer and the listener: fading on the wanted signal, then the
// interfering station, the noise and the receiver's filter, then one gain and a soft limit
// to 16 bits. With every condition off it passes the samples through untouched.
#include "conditions/Processors.h"

#include <cstdint>
#include <optional>
#include <span>

namespace lerno {

struct ConditionSettings {
  bool noise = false;
  double snrDb = 10.0; // +30 to -10, in NoiseBandwidth around the tone
  bool fading = false;
  double fadingDepthDb = 15.0; // dB
  double fadingPeriodSeconds = 8.0;
  bool interference = false;
  double interferenceOffsetHz = 250.0; // +-50 to +-600
  double interferenceWpm = 18.0;
  double interferenceLevelDb = -6.0; // against the wanted signal
  bool filter = false;
  double filterWidthHz = 500.0; // 100 to 3000
  std::uint32_t seed = 1;

  bool anyOn() const { return noise || fading || interference || filter; }
  bool operator==(const ConditionSettings&) const = default;
};

// Ranges the window and the command line both offer.
struct ConditionLimits {
  static constexpr double MinSnr = -10, MaxSnr = 30;
  static constexpr double MinFadingDepth = 1, MaxFadingDepth = 40;
  static constexpr double MinFadingPeriod = 1, MaxFadingPeriod = 120;
  static constexpr double MinOffset = 50, MaxOffset = 600;
  static constexpr double MinInterferenceWpm = 5, MaxInterferenceWpm = 60;
  static constexpr double MinInterferenceLevel = -30, MaxInterferenceLevel = 10;
  static constexpr double MinFilterWidth = 100, MaxFilterWidth = 3000;
  static constexpr double MinSeed = 0, MaxSeed = 4294967295.0; // a 32-bit seed
};

class ConditionsMixer {
public:
  ConditionsMixer() = default; // everything off
  ConditionsMixer(const ConditionSettings& settings, double pitchHz);

  // Turns rendered samples into band samples, in place. Consecutive calls continue one
  // another: the noise and the other station run on across any block boundary.
  void process(std::span<std::int16_t> samples);
  bool active() const { return active_; }
  // True when the band makes sound of its own (noise, the other station), heard even
  // between characters.
  bool soundsOfItsOwn() const { return noise_ || interference_; }
  // Lets the band's own sounds fade in or out over BandFadeSeconds; they start full.
  void setBandSounding(bool on) { bandOn_ = on; }
  // Sets where the fade stands at once (0 silent, 1 full), as when a new mixer takes over.
  void setBandLevel(double level) { bandLevel_ = level; }
  double bandLevel() const { return bandLevel_; }
  static constexpr double BandFadeSeconds = 0.3;
  // The gain applied after the filter that keeps the band's loudness near the clean tone's.
  double outputGain() const { return gain_; }

private:
  // The noise and the other station, at the level of the fade.
  void addOwnSounds(std::span<float> block);

  bool active_ = false;
  double gain_ = 1.0;
  bool bandOn_ = true;
  double bandLevel_ = 1.0;
  std::optional<Fading> fading_;
  std::optional<Interference> interference_;
  std::optional<NoiseSource> noise_;
  std::optional<ReceiverFilter> filter_;
};

} // namespace lerno
