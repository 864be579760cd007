#pragma once
// The main of a benchmark program that draws widgets but needs no window set.
#include <QApplication>
#include <benchmark/benchmark.h>

namespace lerno::bench {

inline int RunOffscreenBenchmarks(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

} // namespace lerno::bench
