/*
 * Tests the band conditions laid over the practice tone: noise at a set signal-to-noise ratio, the
 * receiver band-pass filter, slow fading, an interfering keyed station and the soft limiter.
 * ConditionsMixer combines them; LiveConditions switches settings and practice on and off between
 * blocks; a settings file loads and saves them. Spectra are measured with a direct Fourier sum at
 * any frequency, and loudness with RMS over stretches of samples. A seed makes the random parts
 * repeat exactly, however the samples are split into blocks.
 */
#include "conditions/ConditionsFile.h"
#include "conditions/ConditionsMixer.h"
#include "conditions/LiveConditions.h"
#include "sound/AudioFormat.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <complex>
#include <gtest/gtest.h>
#include <numbers>
#include <vector>

using namespace lerno;

namespace {

constexpr double Pitch = 800.0; // Hz

// Rounds a sine at ToneAmplitude to 16-bit samples; SampleRate samples make one second of tone.
std::vector<std::int16_t> steadyTone(std::size_t length, double hz = Pitch) {
  std::vector<std::int16_t> tone(length);
  for (std::size_t n = 0; n < length; ++n)
    tone[n] = static_cast<std::int16_t>(
        std::lrint(ToneAmplitude * std::sin(2 * std::numbers::pi * hz * n / SampleRate)));
  return tone;
}

// Power of the samples at `hz`, from a direct Fourier sum (any frequency, not only bins).
template <typename Sample> double powerAt(const std::vector<Sample>& samples, double hz) {
  std::complex<double> sum;
  // Each sample is multiplied by e^(-i·2π·hz·n/SampleRate), advanced by one complex multiplication
  // per sample. Dividing |sum|² by N² gives one side of the spectrum, so a sine of amplitude A
  // reads A²/4, and twice that, A²/2, is its full power.
  const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi * hz / SampleRate);
  std::complex<double> w = 1.0;
  for (Sample s : samples) {
    sum += static_cast<double>(s) * w;
    w *= turn;
  }
  return std::norm(sum) / static_cast<double>(samples.size() * samples.size());
}

// Power ratio to decibels, e.g. 2 gives about 3.01 dB.
double decibels(double ratio) {
  return 10.0 * std::log10(ratio);
}

// Turns on all four effects at fixed levels, so runs built from it differ only in their seed.
ConditionSettings allOn(std::uint32_t seed = 7) {
  ConditionSettings s;
  s.noise = s.fading = s.interference = s.filter = true;
  s.snrDb = 3;
  s.fadingDepthDb = 10;
  s.fadingPeriodSeconds = 2;
  s.filterWidthHz = 800;
  s.seed = seed;
  return s;
}

} // namespace

TEST(ConditionsMixer, EverythingOffLeavesEverySampleAlone) {
  const auto tone = steadyTone(5000);
  auto samples = tone;
  // Default settings have every effect off, so the mixer must be inactive and leave samples bit
  // for bit unchanged.
  ConditionsMixer mixer(ConditionSettings{}, Pitch);
  mixer.process(samples);
  EXPECT_FALSE(mixer.active());
  EXPECT_EQ(samples, tone);
}

// The tone against the noise that falls into 500 Hz around it, measured on one second
// (1 Hz bins), the tone's own bins left out of the noise.
TEST(ConditionsMixer, NoiseLevelFollowsTheSignalToNoiseRatio) {
  // Noise is summed in 1 Hz steps from 550 to 1049 Hz, skipping 798 to 802 where the tone sits.
  // The total is scaled by 500/495 so it covers the whole 500 Hz.
  for (double snr : {-10.0, 0.0, 10.0, 30.0}) {
    ConditionSettings s;
    s.noise = true;
    s.snrDb = snr;
    auto samples = steadyTone(SampleRate);
    ConditionsMixer(s, Pitch).process(samples);
    const double signal = 2 * powerAt(samples, Pitch); // both halves of the spectrum
    double noise = 0;
    int bins = 0;
    for (int hz = static_cast<int>(Pitch) - 250; hz < static_cast<int>(Pitch) + 250; ++hz) {
      if (std::abs(hz - Pitch) <= 2)
        continue;
      noise += 2 * powerAt(samples, hz);
      ++bins;
    }
    noise *= 500.0 / bins;
    EXPECT_NEAR(decibels(signal / noise), snr, 1.0) << "set to " << snr << " dB";
  }
}

// Edges found on the magnitude of the impulse response's spectrum.
TEST(ReceiverFilter, BandwidthAtMinusThreeDecibels) {
  for (double width : {100.0, 250.0, 500.0, 1500.0, 3000.0}) {
    for (double centre : {500.0, 800.0}) {
      ReceiverFilter filter(centre, width);
      // A one-second unit impulse makes the output the filter's impulse response. powerAt times
      // SampleRate² is then the squared gain at hz, since the sum is divided by N² with N =
      // SampleRate.
      std::vector<float> impulse(SampleRate, 0.0f);
      impulse[0] = 1.0f;
      filter.process(impulse);
      EXPECT_NEAR(powerAt(impulse, centre) * SampleRate * SampleRate, 1.0, 0.05) << "0 dB at the centre";
      // A squared gain of 0.5 is the -3 dB point; each edge is walked out from the centre one
      // hertz at a time.
      auto passes = [&](double hz) { return powerAt(impulse, hz) * SampleRate * SampleRate >= 0.5; };
      double low = centre, high = centre;
      while (low > 1 && passes(low - 1))
        --low;
      while (high < SampleRate / 2 && passes(high + 1))
        ++high;
      // The measured width must lie within 10% of the set width.
      EXPECT_NEAR(high - low, width, 0.1 * width) << width << " Hz at " << centre << " Hz";
    }
  }
}

TEST(ReceiverFilter, RingsOnAfterTheSignalStops) {
  ReceiverFilter filter(Pitch, 100);
  // 1200 samples of tone, then 1200 of silence; samples 1260 to 1319 lie 60 to 120 samples after
  // the tone stops.
  std::vector<float> burst(2400, 0.0f);
  for (std::size_t n = 0; n < 1200; ++n)
    burst[n] = static_cast<float>(10000 * std::sin(2 * std::numbers::pi * Pitch * n / SampleRate));
  filter.process(burst);
  // 5 ms after the key opens, a narrow filter still sounds.
  const auto after = std::max_element(burst.begin() + 1260, burst.begin() + 1320,
                                      [](float a, float b) { return std::abs(a) < std::abs(b); });
  EXPECT_GT(std::abs(*after), 1000.0f);
}

TEST(Fading, DepthAndPeriod) {
  const double depth = 12, period = 3; // dB, seconds
  Fading fading(depth, period);
  // Two and a half periods of a constant level show the fading gain directly. The first sample is
  // untouched, the deepest dip falls half a period in, and the next dip one period later.
  std::vector<float> level(static_cast<std::size_t>(2.5 * period * SampleRate), 1000.0f);
  fading.process(level);
  EXPECT_FLOAT_EQ(level[0], 1000.0f);
  const auto deepest = std::min_element(level.begin(), level.end());
  // decibels() takes a power ratio, so doubling it gives the amplitude ratio in dB, which is
  // compared with the depth.
  EXPECT_NEAR(decibels(1000.0 / *deepest) * 2, depth, 0.01);
  EXPECT_NEAR(static_cast<double>(deepest - level.begin()) / SampleRate, period / 2, 0.001);
  // The search starts one second past the first dip, so it finds the next trough rather than the
  // same one.
  const auto nextDeepest = std::min_element(deepest + SampleRate, level.end());
  EXPECT_NEAR(static_cast<double>(nextDeepest - deepest) / SampleRate, period, 0.001);
}

TEST(Interference, AnotherStationKeyedAtItsOwnPitch) {
  ConditionSettings s;
  s.interference = true;
  s.interferenceOffsetHz = -300;
  s.interferenceLevelDb = 0;
  // The band starts silent, so everything in it comes from the other station: ten seconds, its
  // tone 300 Hz below the pitch and more than 30 dB above anything at the pitch.
  std::vector<std::int16_t> band(10 * SampleRate, 0);
  ConditionsMixer(s, Pitch).process(band);
  EXPECT_GT(decibels(powerAt(band, Pitch - 300) / powerAt(band, Pitch)), 30.0);
  // Keyed: long stretches of silence and of tone, never a full-scale sample.
  const auto quiet = std::count(band.begin(), band.end(), std::int16_t{0});
  EXPECT_GT(quiet, static_cast<std::ptrdiff_t>(band.size() / 5));
  EXPECT_LT(quiet, static_cast<std::ptrdiff_t>(band.size() * 9 / 10));
}

TEST(ConditionsMixer, SameSeedSameBandWhateverTheBlocks) {
  const auto tone = steadyTone(3 * SampleRate);
  // The same settings run once over the whole signal and once in blocks of 1, 37, 256, 1000 and
  // 4095 samples up to the halfway point, the rest in one call. The two results must be identical,
  // so the mixer's state carries across block boundaries.
  auto whole = tone;
  ConditionsMixer(allOn(), Pitch).process(whole);

  auto pieces = tone;
  ConditionsMixer mixer(allOn(), Pitch);
  std::size_t at = 0;
  for (std::size_t size : {1u, 37u, 256u, 1000u, 4095u})
    for (; at + size <= pieces.size() && at < pieces.size() / 2; at += size)
      mixer.process(std::span(pieces).subspan(at, size));
  mixer.process(std::span(pieces).subspan(at));
  EXPECT_EQ(pieces, whole);

  auto otherSeed = tone;
  // Seed 8 instead of 7 must change the output.
  ConditionsMixer(allOn(8), Pitch).process(otherSeed);
  EXPECT_NE(otherSeed, whole);
}

TEST(SoftLimit, BendsInsteadOfWrapping) {
  // Up to the largest value tested here, 24575, the limiter returns its input unchanged. Above
  // that it rises without falling back, stays at or below 32767 and is odd.
  for (float x : {0.0f, 100.0f, -20000.0f, 24575.0f})
    EXPECT_EQ(SoftLimit(x), x);
  float previous = 0;
  for (float x = 24000; x < 1e6f; x *= 1.01f) {
    const float y = SoftLimit(x);
    EXPECT_GE(y, previous);
    EXPECT_LE(y, 32767.0f);
    EXPECT_EQ(SoftLimit(-x), -y);
    previous = y;
  }
  // A full-scale square wave through a narrow filter comes out as a sine 4/pi above full
  // scale: neighbouring samples stay close, as they would not if a sample beyond full scale
  // wrapped round to the other sign.
  ConditionSettings s;
  s.filter = true;
  s.filterWidthHz = 300;
  auto band = steadyTone(SampleRate);
  // The tone becomes a full-scale ±32767 square wave.
  for (auto& sample : band)
    sample = sample > 0 ? 32767 : -32767;
  ConditionsMixer(s, Pitch).process(band);
  EXPECT_GT(*std::max_element(band.begin(), band.end()), 30000) << "the limiter is reached";
  // A jump of 20000 or more between neighbouring samples would mean a sample had wrapped to the
  // other sign.
  for (std::size_t n = 1; n < band.size(); ++n)
    ASSERT_LT(std::abs(band[n] - band[n - 1]), 20000) << n;
}

TEST(LiveConditions, TakesNewSettingsAtTheNextBlock) {
  LiveConditions live;
  const auto tone = steadyTone(600);
  auto block = tone;
  // Before configure, blocks pass through unchanged and the conditions report inactive.
  live.process(block);
  EXPECT_EQ(block, tone);
  EXPECT_FALSE(live.active());

  live.configure(allOn(), Pitch);
  // Once settings are configured and practice is on, the next block is changed.
  live.setPractising(true);
  EXPECT_TRUE(live.active());
  live.process(block);
  EXPECT_NE(block, tone);

  // Configuring everything off takes effect at the next block, which comes out unchanged.
  live.configure(ConditionSettings{}, Pitch);
  block = tone;
  live.process(block);
  EXPECT_EQ(block, tone);
}

// Root mean square of a stretch of samples.
double rms(const std::vector<std::int16_t>& samples, std::size_t from, std::size_t count) {
  // Square root of the mean of squares over count samples starting at from.
  double sum = 0;
  for (std::size_t n = from; n < from + count; ++n)
    sum += static_cast<double>(samples[n]) * samples[n];
  return std::sqrt(sum / static_cast<double>(count));
}

TEST(LiveConditions, NoiseAndTheOtherStationSoundOnlyDuringPracticeFadingInAndOut) {
  struct Case {
    const char* what;
    bool noise, interference, filter, fading;
  };
  const Case cases[] = {{"noise", true, false, true, false}, {"other station", false, true, false, true}};
  constexpr std::size_t Block = 120, Fade = SampleRate * 3 / 10; // samples: 10 ms, the fade
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ConditionSettings s;
    s.noise = c.noise;
    s.interference = c.interference;
    s.filter = c.filter;
    s.fading = c.fading;
    LiveConditions live;
    live.configure(s, Pitch);
    // Idle from the start: silence, not one block of hiss, and nothing keeps the output awake.
    const auto run = [&](std::size_t samples) {
      std::vector<std::int16_t> out(samples, 0);
      for (std::size_t at = 0; at < samples; at += Block)
        live.process(std::span(out).subspan(at, Block));
      return out;
    };
    auto idle = run(SampleRate);
    EXPECT_TRUE(std::all_of(idle.begin(), idle.end(), [](auto v) { return v == 0; }));
    EXPECT_FALSE(live.active());

    live.setPractising(true);
    EXPECT_TRUE(live.active());
    const auto rising = run(4 * SampleRate); // the other station pauses between its messages
    // Full level is the RMS after the fade-in. Noise must start below a fifth of it in the first
    // block and pass half of it in the last four blocks of the fade.
    const double full = rms(rising, Fade, rising.size() - Fade);
    EXPECT_GT(full, 300.0);
    if (c.noise) {
      EXPECT_LT(rms(rising, 0, Block), full / 5) << "fades in";
      EXPECT_GT(rms(rising, Fade - 4 * Block, 4 * Block), full / 2);
    }

    live.setPractising(false);
    EXPECT_FALSE(live.active());
    // After practice stops, the first block must still be above half the full level, and
    // everything from SampleRate/20 samples past the fade onward must be zero.
    const auto falling = run(2 * Fade);
    if (c.noise) {
      EXPECT_GT(rms(falling, 0, Block), full / 2) << "fades out";
    }
    // Silent once faded, but for the filter's short ringing.
    EXPECT_TRUE(std::all_of(falling.begin() + Fade + SampleRate / 20, falling.end(), [](auto v) { return v == 0; }));
  }
  // The filter and fading alone make no sound of their own: the idle output may rest.
  LiveConditions live;
  ConditionSettings shaping;
  shaping.filter = shaping.fading = true;
  live.configure(shaping, Pitch);
  live.setPractising(true);
  EXPECT_FALSE(live.active());
}

TEST(ConditionsFile, RoundTripDefaultsAndRanges) {
  QTemporaryDir folder;
  const QString path = folder.filePath(ConditionsFileName);
  EXPECT_EQ(LoadConditions(path), ConditionSettings{}) << "no file: everything off";

  ConditionSettings saved = allOn(123456789);
  saved.interferenceOffsetHz = -450;
  EXPECT_EQ(SaveConditions(path, saved), QString());
  EXPECT_EQ(LoadConditions(path), saved);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // A hand-written file: noise is on, an SNR below range is clamped to MinSnr, an offset of -10 is
  // clamped to -MinOffset with its sign kept, and an unreadable width falls back to the default.
  file.write("[Noise]\nOn=true\nSnrDb=-99\n[Interference]\nOffsetHz=-10\n[Filter]\nWidthHz=abc\n");
  file.close();
  const ConditionSettings read = LoadConditions(path);
  EXPECT_TRUE(read.noise);
  EXPECT_EQ(read.snrDb, ConditionLimits::MinSnr);
  EXPECT_EQ(read.interferenceOffsetHz, -ConditionLimits::MinOffset);
  EXPECT_EQ(read.filterWidthHz, ConditionSettings{}.filterWidthHz);
}

TEST(ConditionsFile, AnUnreadableNumberCountsAsMissing) {
  QTemporaryDir folder;
  const QString path = folder.filePath(ConditionsFileName);
  const ConditionSettings defaults;
  struct Case {
    const char* key;
    const char* text;
  };
  // Each case writes a file with just one key. NaN, infinities, a number too large for a double
  // and words must all read as if the key were absent, so the whole result equals the defaults.
  for (const Case c : {Case{"Noise/SnrDb", "nan"}, Case{"Fading/DepthDb", "NaN"}, Case{"Fading/PeriodSeconds", "-nan"},
                       Case{"Filter/WidthHz", "nan"}, Case{"Band/Seed", "nan"}, Case{"Interference/Wpm", "nan"},
                       Case{"Interference/OffsetHz", "inf"}, Case{"Interference/LevelDb", "-inf"},
                       Case{"Band/Seed", "1e400"}, Case{"Noise/SnrDb", "ten"}}) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const QStringList parts = QString::fromLatin1(c.key).split(u'/');
    // The key is split at "/" into a section and a name and written as one ini entry.
    file.write(QStringLiteral("[%1]\n%2=%3\n").arg(parts[0], parts[1], QLatin1String(c.text)).toLatin1());
    file.close();
    EXPECT_EQ(LoadConditions(path), defaults) << c.key << "=" << c.text;
  }
}
