// Reading and writing the notes and settings files as lines: a large notes file must load
// and save at once, whatever its line endings.
#include "side/EnvironmentFile.h"
#include "side/TextLines.h"

#include <benchmark/benchmark.h>

namespace {

// Builds `lines` copies of one sentence, each followed by its index and then `ending`, so the
// lines differ and the file grows linearly; 100 lines give 100 endings.
QByteArray notesFile(qsizetype lines, const char* ending) {
  QByteArray bytes;
  for (qsizetype i = 0; i < lines; ++i) {
    // The literal is split because an \x escape takes every following hex digit, and the next
    // letter e is one.
    bytes += "Learned K and M today, 18 wpm characters at 8 wpm overall; Gr\xc3\xbc\xc3\x9f" "e ";
    bytes += QByteArray::number(i);
    bytes += ending;
  }
  return bytes;
}

void ReadNotes(benchmark::State& state, const char* ending) {
  const QByteArray bytes = notesFile(state.range(0), ending);
  for (auto _ : state)
    benchmark::DoNotOptimize(lerno::ReadTextLines(bytes));
  // Reports throughput as file bytes per second over all timed iterations.
  state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK_CAPTURE(ReadNotes, CrLf, "\r\n")->Arg(100)->Arg(10000);
BENCHMARK_CAPTURE(ReadNotes, Lf, "\n")->Arg(10000);

void WriteNotes(benchmark::State& state) {
  // Lines are read once before the loop, so only writing is timed.
  const QStringList lines = lerno::ReadTextLines(notesFile(state.range(0), "\r\n"));
  for (auto _ : state)
    benchmark::DoNotOptimize(lerno::WriteTextLines(lines));
}
BENCHMARK(WriteNotes)->Arg(100)->Arg(10000);

void EnvironmentRoundTrip(benchmark::State& state) {
  const QByteArray bytes("1\r\n12\r\n14\r\n800\r\n1\r\n1\r\nFALSE\r\n");
  for (auto _ : state)
    benchmark::DoNotOptimize(lerno::WriteEnvironment(lerno::ReadEnvironment(bytes)));
}
BENCHMARK(EnvironmentRoundTrip);

} // namespace

BENCHMARK_MAIN();
