// Rendering speed: seconds of Morse audio rendered per second of CPU, for a 40-character
// text at 12 and at 35 words per minute (start-value tone settings). Goal: 2000 or more.
#include "sound/AudioFormat.h"
#include "sound/ToneSynth.h"

#include <array>
#include <benchmark/benchmark.h>
#include <string_view>

namespace {

constexpr std::string_view Text = "CQ CQ DE PARIS THE QUICK BROWN FOX 73 5NN"; // 40 characters
static_assert(Text.size() >= 40);

void RenderText(benchmark::State& state) {
  const int wpm = static_cast<int>(state.range(0));
  std::array<std::int16_t, lerno::WaveTableSize> table{};
  lerno::MakeWaveTable(table, 1, false);
  lerno::SynthState synth;
  synth.DitLen = 14400 / wpm; // unstretched timing: dah 3, character gap 2, word gap 4 dits
  synth.DahLen = 3 * synth.DitLen;
  synth.CharGapLen = 2 * synth.DitLen;
  synth.WordGapLen = 4 * synth.DitLen;
  synth.Frequency = 800;
  synth.RiseFallText = QStringLiteral("5");
  synth.WaveTable = table.data();
  std::vector<std::int16_t> buffer(lerno::SampleBufferSize);

  std::int64_t samples = 0;
  for (auto _ : state) {
    for (char ch : Text) {
      samples += lerno::RenderChar(buffer, static_cast<unsigned char>(ch), synth) / 2;
      benchmark::DoNotOptimize(buffer.data());
    }
  }
  // Audio seconds per CPU second: the "x real time" factor.
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(samples) / lerno::SampleRate, benchmark::Counter::kIsRate);
  state.counters["audio_s_per_text"] =
      static_cast<double>(samples) / lerno::SampleRate / static_cast<double>(state.iterations());
}

} // namespace

BENCHMARK(RenderText)->Arg(12)->Arg(35)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
