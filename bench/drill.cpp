// The drill's per-character work: the weighted choice (its longest walk is with every
// weight at the floor) and the chart's redraw, which runs at every cycle end.
#include "drill/DrillRules.h"
#include "drill/ProgressChart.h"
#include "OffscreenBenchmarks.h"

#include <QApplication>
#include <QImage>
#include <array>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

void ChooseCharacter(benchmark::State& state, double otherWeights) {
  std::vector<double> weights(static_cast<std::size_t>(state.range(0)), otherWeights);
  weights[0] = 1.0;
  lerno::randomGenerator().seed(1);
  for (auto _ : state)
    benchmark::DoNotOptimize(lerno::ChooseCharacter(weights, 0.0, 1, lerno::RandomDraw));
}
BENCHMARK_CAPTURE(ChooseCharacter, AllAtFloor, 0.2)->Arg(5)->Arg(40);
BENCHMARK_CAPTURE(ChooseCharacter, AllNew, 1.0)->Arg(40);

// Clearing and refilling the 40 bars, then painting them at the panel's size.
void RedrawChart(benchmark::State& state) {
  ProgressChart chart;
  chart.resize(769, 117);
  QImage image(chart.size(), QImage::Format_RGB32);
  const QString order = QStringLiteral("Q7ZG098O1JPWLRAM6BXDYCKN23FU45VHSITE.,?/");
  for (auto _ : state) {
    chart.clear();
    for (int i = 0; i < 40; ++i)
      chart.addBar(0.2 * (1 + i % 5), QString(), QString(order.at(i)));
    chart.render(&image);
  }
}
BENCHMARK(RedrawChart)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
  return lerno::bench::RunOffscreenBenchmarks(argc, argv);
}
