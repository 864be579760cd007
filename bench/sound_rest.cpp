// How much later the first character after a rest of the output comes out. Run by hand:
//   build/bench/bench_sound_rest [rounds=10] [--sink-running]
// Plays E through the engine into a private PulseAudio null sink, once on a running
// output and once right after the output has rested, and reports how much longer
// PlayChar took the second time (it returns when the character's sound has reached the
// converter). --sink-running keeps another stream playing silence into the sink, as on a
// desktop where the sound card's sink runs; an idle null sink wakes slowly.
#include "../tests/sound/RealAudioSupport.h"
#include "app/WindowSet.h"
#include "sound/SoundUnit.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double playMs(char ch) {
  QElapsedTimer timer;
  timer.start();
  frmSoundUnit->PlayChar(ch);
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  int rounds = 10;
  bool sinkRunning = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sink-running") == 0)
      sinkRunning = true;
    else
      rounds = std::atoi(argv[i]);
  }

  lerno::test::RealOutputSetup setup;
  if (!setup.failure.isEmpty()) {
    std::fprintf(stderr, "cannot measure: %s\n", qPrintable(setup.failure));
    return 1;
  }
  const QStringList& warnings = setup.dialogs.warnings;
  lerno::test::SilencePlayer otherProgram;
  if (sinkRunning && !otherProgram.start()) {
    std::fprintf(stderr, "cannot play silence into the sink\n");
    return 1;
  }
  CreateWindowSet();
  frmSoundUnit->DahLen = 3600;
  frmSoundUnit->CharGapLen = 2400;
  frmSoundUnit->WordGapLen = 4800;
  QThread::msleep(1500);

  std::vector<double> extra;
  for (int round = 0; round < rounds; ++round) {
    playMs('E');
    QThread::msleep(300);
    const double running = playMs('E');
    QThread::msleep(300);
    frmSoundUnit->restOutput();
    QThread::msleep(1000);
    const double rested = playMs('E');
    extra.push_back(rested - running);
  }
  DestroyWindowSet();
  if (!warnings.isEmpty()) {
    std::fprintf(stderr, "warning: %s\n", qPrintable(warnings.join(u'|')));
    return 1;
  }
  std::sort(extra.begin(), extra.end());
  std::printf("first character after a rest, %d rounds%s: later by median %.0f ms, max %.0f ms\n", rounds,
              sinkRunning ? " (sink kept running)" : " (idle null sink)", extra[extra.size() / 2], extra.back());
  return 0;
}
