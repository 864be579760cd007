// Making a run's material of each kind, as a practice window asks for it at "Start": 20 words
// of the known characters (the whole list filtered), 100 phrases of contacts, and 20
// sentences split out of the practice pages as read from the data folder.
#include "material/Material.h"
#include "material/TextItems.h"

#include <benchmark/benchmark.h>

namespace {

void MakeRun(benchmark::State& state, lerno::MaterialRequest request) {
  lerno::randomGenerator().seed(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(lerno::MakeMaterial(request, lerno::RandomDraw));
}

lerno::MaterialRequest Request(lerno::MaterialKind kind, int items) {
  lerno::MaterialRequest request;
  request.kind = kind;
  request.items = items;
  if (kind == lerno::MaterialKind::Words)
    request.knownCharacters = QStringLiteral("etaoinshrdlu");
  if (kind == lerno::MaterialKind::Sentences)
    request.source = lerno::ReadPracticeTexts(QStringLiteral(LERNO_SOURCE_DATA_DIR));
  return request;
}

BENCHMARK_CAPTURE(MakeRun, WordsOfKnownCharacters, Request(lerno::MaterialKind::Words, 20))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MakeRun, QsoPhrases, Request(lerno::MaterialKind::QsoPhrases, 100))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MakeRun, Sentences, Request(lerno::MaterialKind::Sentences, 20))->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
