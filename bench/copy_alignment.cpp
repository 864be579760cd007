// Aligning a learner's copy with what was sent, for two texts of 1,000 characters: a copy
// with about one fault in twenty characters (the usual case: the ends and long right runs are
// cheap) and two unrelated texts, where the whole table of a million cells is filled.
#include "copy/CopyScoring.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <random>

namespace {

QString SentText() {
  const QString line = QStringLiteral("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890 CQ DE G4XYZ K ");
  QString text;
  while (text.size() < 1000)
    text += line;
  return text.left(1000);
}

// One missed, wrong or extra character in about every twenty, fixed seed.
QString CopyWithFaults(const QString& sent) {
  std::mt19937 random(17);
  std::uniform_int_distribution<int> roll(0, 59);
  QString copy;
  for (const QChar c : sent) {
    switch (roll(random)) {
    case 0: break;
    case 1: copy += QLatin1Char('E'); break;
    case 2: copy += c + QLatin1Char('T'); break;
    default: copy += c;
    }
  }
  return copy;
}

QString UnrelatedText() {
  QString text;
  std::mt19937 random(18);
  std::uniform_int_distribution<int> letter(0, 9);
  while (text.size() < 1000)
    text += QChar(u'0' + letter(random));
  return text;
}

void AlignCopy(benchmark::State& state, QString typed) {
  const QString sent = SentText();
  for (auto _ : state)
    benchmark::DoNotOptimize(lerno::AlignCopy(sent, typed));
  state.counters["distance"] = lerno::AlignCopy(sent, typed).distance;
}
BENCHMARK_CAPTURE(AlignCopy, OneFaultInTwenty, CopyWithFaults(SentText()))->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(AlignCopy, Unrelated, UnrelatedText())->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
