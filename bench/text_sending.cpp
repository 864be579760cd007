// A learner may load a whole book: loading a 10 MB file into the text box, and the
// processor time the sender spends per character, for a short and a 10 MB text.
#include "BenchWindowSet.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/MessageLoop.h"
#include "sound/SoundUnit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

using lerno::bench::benchDialogs;
using lerno::bench::manualClock;

// Book-like text: lines of practice words with line breaks, about `bytes` long.
QByteArray bookText(qsizetype bytes) {
  const QByteArray line = "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890, SAID HE. ";
  QByteArray text;
  text.reserve(bytes + line.size() + 2);
  while (text.size() < bytes)
    text += line + line + "\r\n";
  return text;
}

QString writeBook(const QTemporaryDir& dir, qsizetype bytes) {
  const QString name = dir.filePath(QStringLiteral("book.txt"));
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly))
    qFatal("cannot write %s", qPrintable(name));
  file.write(bookText(bytes));
  return name;
}

void LoadTenMegabyteFile(benchmark::State& state) {
  QTemporaryDir dir;
  benchDialogs.fileToOpen = writeBook(dir, 10 * 1024 * 1024);
  for (auto _ : state) {
    frmTester->btnLoadFileClick();
    QCoreApplication::processEvents(); // the box lays out and paints what shows
  }
  state.SetBytesProcessed(state.iterations() * 10 * 1024 * 1024);
  frmTester->Memo1->clear();
}
BENCHMARK(LoadTenMegabyteFile)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

int stepsLeft = 0;
void stepThenCount() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  if (--stepsLeft == 0)
    frmTester->Sending = false;
}

// One run of 2000 characters from the start of a text of the given size.
void SendCharacters(benchmark::State& state) {
  const auto bytes = static_cast<qsizetype>(state.range(0));
  frmTester->Memo1->setPlainText(QString::fromLatin1(bookText(bytes)));
  constexpr int Characters = 2000;
  lerno::setMessageLoopHooks({stepThenCount, nullptr});
  for (auto _ : state) {
    stepsLeft = Characters;
    frmTester->btnSendTextClick();
  }
  lerno::setMessageLoopHooks({});
  state.SetItemsProcessed(state.iterations() * Characters);
  frmTester->Memo1->clear();
}
BENCHMARK(SendCharacters)->Arg(4096)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

} // namespace

int main(int argc, char** argv) { return lerno::bench::RunWithWindowSet(argc, argv); }
