// Export speed: seconds of audio per second of CPU for a practice text at 20 words per
// minute, rendered and mixed (no file), and written as WAV and MP3. Goals: WAV 5000 times
// real time with the band conditions off, 200 times with all of them on; MP3 at least as fast
// as ebook2cw (bench/export-vs-ebook2cw.sh runs both on one book).
#include "export/TextExport.h"
#include "sound/AudioFormat.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sstream>

namespace {

const std::string Text = "CQ CQ DE PARIS THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 73 5NN\n"
                         "We walked to the river and sat on the old wooden bench, 1234567890.\n";

lerno::ExportSettings settings(bool conditions) {
  lerno::ExportSettings s;
  s.listening.charSpeedText = s.listening.overallSpeedText = QStringLiteral("20");
  if (conditions) {
    auto& c = s.listening.conditions;
    c.noise = c.fading = c.interference = c.filter = true;
    c.snrDb = 5;
    c.filterWidthHz = 500;
  }
  return s;
}

void realTimeCounter(benchmark::State& state, std::int64_t samples) {
  state.counters["x_realtime"] =
      benchmark::Counter(static_cast<double>(samples) / lerno::SampleRate, benchmark::Counter::kIsRate);
}

void RenderAndMix(benchmark::State& state) {
  std::int64_t samples = 0;
  lerno::TextRenderer renderer(settings(state.range(0) != 0), [&](std::span<const std::int16_t> block) {
    samples += static_cast<std::int64_t>(block.size());
    benchmark::DoNotOptimize(block.data());
  });
  for (auto _ : state)
    renderer.feed(Text);
  realTimeCounter(state, samples);
}
BENCHMARK(RenderAndMix)->ArgName("conditions")->Arg(0)->Arg(1);

void ExportFile(benchmark::State& state, const char* name, bool conditions) {
  QTemporaryDir folder;
  const QString path = folder.filePath(QLatin1String(name));
  std::string book;
  for (int i = 0; i < 20; ++i)
    book += Text;
  const std::int64_t perBook = [&] {
    std::int64_t n = 0;
    lerno::TextRenderer count(settings(false),
                              [&](auto block) { n += static_cast<std::int64_t>(block.size()); });
    count.feed(book);
    return n;
  }();
  std::int64_t samples = 0;
  for (auto _ : state) {
    std::istringstream in(book);
    if (lerno::ExportText(in, book.size(), path, settings(conditions)).status != lerno::ExportOutcome::Done)
      state.SkipWithError("export failed");
    samples += perBook;
  }
  realTimeCounter(state, samples);
}
BENCHMARK_CAPTURE(ExportFile, wav_off, "book.wav", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportFile, wav_all_on, "book.wav", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ExportFile, mp3_off, "book.mp3", false)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
