// Generating a run's worth of callsigns and more: 10,000 calls with even character weights
// and with a few weak characters weighted up (goal: under 10 ms).
#include "material/Callsigns.h"

#include <benchmark/benchmark.h>

namespace {

void GenerateCallsigns(benchmark::State& state, const lerno::CharacterWeights& weights) {
  const lerno::CallsignGenerator generator(weights);
  lerno::randomGenerator().seed(1);
  for (auto _ : state)
    for (int i = 0; i < 10000; ++i)
      benchmark::DoNotOptimize(generator.Next(lerno::RandomDraw));
}

lerno::CharacterWeights WeakCharacters() {
  lerno::CharacterWeights weights = lerno::EvenCharacterWeights();
  for (const char c : {'Q', 'Y', 'Z', '7', '9'})
    weights[static_cast<std::size_t>(c)] = 4.0;
  return weights;
}

BENCHMARK_CAPTURE(GenerateCallsigns, Even, lerno::EvenCharacterWeights())->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(GenerateCallsigns, WeakCharacters, WeakCharacters())->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
