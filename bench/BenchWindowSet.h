#pragma once
// The whole window set on the offscreen platform for benchmarks that drive the windows: no
// sound device, a manual clock, dialogs that answer at once and stop the run on an error.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "sound/SilentBackend.h"
#include "sound/SoundUnit.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace lerno::bench {

class BenchDialogs : public Dialogs {
public:
  void error(const QString& text) override { qFatal("%s", qPrintable(text)); }
  void warning(const QString&) override {}
  void information(const QString&) override {}
  bool confirm(const QString&, const QString&) override { return true; }
  std::optional<QString> openFileName() override { return fileToOpen; }
  std::optional<QFont> chooseFont(const QFont&) override { return std::nullopt; }
  std::optional<QString> fileToOpen;
};

inline BenchDialogs benchDialogs;
inline ManualClock manualClock; // line-feed waits cost no real time

// Runs the benchmarks of the program with the window set shown, in a temporary working folder.
inline int RunWithWindowSet(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  QTemporaryDir workDir;
  QDir::setCurrent(workDir.path());
  setClock(&manualClock);
  setDialogs(&benchDialogs);
  TfrmSoundUnit::setBackendFactory([] { return std::make_unique<SilentBackend>(); });
  CreateWindowSet();
  frmTester->show();
  QCoreApplication::processEvents();

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  DestroyWindowSet();
  setDialogs(nullptr);
  setClock(nullptr);
  return 0;
}

} // namespace lerno::bench
