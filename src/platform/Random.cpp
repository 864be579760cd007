#include "platform/Random.h"

#include "platform/Clock.h"

namespace lerno {

std::mt19937& randomGenerator() {
  static std::mt19937 generator;
  return generator;
}

// The 32-bit output times 2^-32 stays below 1. Until it is reseeded, the generator starts from
// std::mt19937's default seed.
double RandomDraw() { return static_cast<double>(randomGenerator()()) * 0x1p-32; }

void RandomizeFromClock() { randomGenerator().seed(clock().tickMs()); }

} // namespace lerno
