#pragma once
// The one process-wide random generator: 32-bit Mersenne Twister, draws in [0, 1) in
// steps of 2^-32.
#include <cstdint>
#include <functional>
#include <random>

namespace lerno {

std::mt19937& randomGenerator();
// One uniform draw: the next 32-bit output times 2^-32.
double RandomDraw();
// Reseeds the generator from the clock's millisecond tick.
void RandomizeFromClock();

// A source of draws for the pure choosers; the program passes RandomDraw, tests a script.
using DrawSource = std::function<double()>;

} // namespace lerno
