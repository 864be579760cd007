#include "conditions/ConditionsMixer.h"

#include "sound/AudioFormat.h"

#include <algorithm>
#include <cmath>

namespace lerno {
namespace {
constexpr double NoisyBandRms = 0.25 * 32767.0;
constexpr std::size_t Block = 256; // samples mixed at a time
} // namespace

ConditionsMixer::ConditionsMixer(const ConditionSettings& s, double pitchHz) : active_(s.anyOn()) {
  if (!active_)
    return;
  // Every processor draws on its own stream of the one seed.
  if (s.fading)
    fading_.emplace(s.fadingDepthDb, s.fadingPeriodSeconds);
  double bandPower = 1.0; // relative to the tone's
  if (s.interference) {
    const double pitch = std::max(50.0, pitchHz + s.interferenceOffsetHz);
    interference_.emplace(pitch, s.interferenceWpm, s.interferenceLevelDb, s.seed);
    bandPower += std::pow(10.0, s.interferenceLevelDb / 10.0);
  }
  if (s.noise) {
    noise_.emplace(s.snrDb, static_cast<std::uint64_t>(s.seed) * 2 + 1);
    double noisePower = std::pow(10.0, -s.snrDb / 10.0) * (SampleRate / 2.0) / NoiseBandwidth;
    if (s.filter)
      noisePower *= std::min(1.0, s.filterWidthHz / (SampleRate / 2.0));
    bandPower += noisePower;
  }
  if (s.filter)
    filter_.emplace(pitchHz, s.filterWidthHz);
  // Like a receiver's gain control: a loud band is turned down, noise so far that its peaks
  // (three deviations) stay below the limiter's knee.
  const double loudness = s.noise ? NoisyBandRms / (ToneAmplitude / std::sqrt(2.0)) : 1.0;
  gain_ = std::min(1.0, loudness / std::sqrt(bandPower));
}

void ConditionsMixer::addOwnSounds(std::span<float> block) {
  if (bandOn_ && bandLevel_ >= 1.0) {
    if (interference_)
      interference_->process(block);
    if (noise_)
      noise_->process(block);
    return;
  }
  if (!bandOn_ && bandLevel_ <= 0.0)
    return; // silent: nothing to make
  // Fading in or out: the band's own sounds apart, then added at the level of each sample.
  float own[Block] = {};
  const std::span<float> part(own, block.size());
  if (interference_)
    interference_->process(part);
  if (noise_)
    noise_->process(part);
  const double step = (bandOn_ ? 1.0 : -1.0) / (BandFadeSeconds * SampleRate);
  for (std::size_t i = 0; i < block.size(); ++i) {
    bandLevel_ = std::clamp(bandLevel_ + step, 0.0, 1.0);
    block[i] += static_cast<float>(bandLevel_) * own[i];
  }
}

void ConditionsMixer::process(std::span<std::int16_t> samples) {
  // With nothing of its own to sound, the band has nothing to fade either.
  if (!soundsOfItsOwn())
    bandLevel_ = bandOn_ ? 1.0 : 0.0;
  if (!active_)
    return;
  float band[Block];
  while (!samples.empty()) {
    const std::size_t n = std::min(Block, samples.size());
    const std::span<float> block(band, n);
    std::copy_n(samples.begin(), n, block.begin());
    if (fading_)
      fading_->process(block);
    addOwnSounds(block);
    if (filter_)
      filter_->process(block);
    const auto gain = static_cast<float>(gain_);
    for (std::size_t i = 0; i < n; ++i)
      samples[i] = static_cast<std::int16_t>(std::lrint(SoftLimit(block[i] * gain)));
    samples = samples.subspan(n);
  }
}

} // namespace lerno
