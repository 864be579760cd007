#pragma once
// Sample-rate conversion for sound made elsewhere (the speech synthesiser's 22,050 Hz) into
// the program's rate: a windowed-sinc low-pass at 90 % of the new Nyquist frequency, so no
// part of the speech above it folds back as a whistle. Plain arithmetic; the same input
// always gives the same samples.
#include <cstdint>
#include <span>
#include <vector>

namespace lerno::speech {

// `samples` at `fromRate` as the same sound at `toRate` (both in Hz, above 0):
// samples.size() * toRate / fromRate samples, rounded down.
std::vector<std::int16_t> resample(std::span<const std::int16_t> samples, int fromRate, int toRate);

} // namespace lerno::speech
