#include "speech/Resample.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>

namespace lerno::speech {
namespace {

constexpr double PassFraction = 0.9; // of the lower Nyquist frequency
constexpr int ZeroCrossings = 16;    // of the sinc on each side: the filter's length
constexpr double KaiserBeta = 8.6;   // stop band about 85 dB down

double sinc(double x) {
  return x == 0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

double kaiser(double x) { // x in -1..1
  return std::cyl_bessel_i(0.0, KaiserBeta * std::sqrt(std::max(0.0, 1 - x * x))) /
         std::cyl_bessel_i(0.0, KaiserBeta);
}

} // namespace

std::vector<std::int16_t> resample(std::span<const std::int16_t> samples, int fromRate, int toRate) {
  // The output position n lands between input samples at n * fromRate / toRate; its
  // fraction repeats every toRate / gcd outputs, so each fraction gets one row of weights.
  const std::int64_t g = std::gcd(fromRate, toRate);
  const std::int64_t step = fromRate / g;
  const std::int64_t phases = toRate / g;
  const double cutoff = PassFraction * 0.5 * std::min(fromRate, toRate) / fromRate; // cycles per input sample
  const int half = static_cast<int>(std::ceil(ZeroCrossings / (2 * cutoff)));       // input samples
  const auto taps = static_cast<std::size_t>(2 * half);

  std::vector<double> weights(static_cast<std::size_t>(phases) * taps);
  for (std::int64_t p = 0; p < phases; ++p) {
    const double fraction = static_cast<double>(p) / static_cast<double>(phases);
    double* row = &weights[static_cast<std::size_t>(p) * taps];
    double sum = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      const double x = static_cast<double>(static_cast<int>(k) - half + 1) - fraction;
      row[k] = 2 * cutoff * sinc(2 * cutoff * x) * kaiser(x / half);
      sum += row[k];
    }
    for (std::size_t k = 0; k < taps; ++k)
      row[k] /= sum; // unity gain for a steady level
  }

  const auto inputs = static_cast<std::int64_t>(samples.size());
  std::vector<std::int16_t> out(static_cast<std::size_t>(inputs * phases / step));
  for (std::size_t n = 0; n < out.size(); ++n) {
    const std::int64_t position = static_cast<std::int64_t>(n) * step;
    const std::int64_t base = position / phases;
    const double* row = &weights[static_cast<std::size_t>(position % phases) * taps];
    double acc = 0;
    for (std::size_t k = 0; k < taps; ++k) {
      const std::int64_t i = base + static_cast<std::int64_t>(k) - half + 1;
      if (i >= 0 && i < inputs)
        acc += row[k] * samples[static_cast<std::size_t>(i)];
    }
    out[n] = static_cast<std::int16_t>(std::clamp(std::lround(acc), -32768L, 32767L));
  }
  return out;
}

} // namespace lerno::speech
