// Loading a large text file into the main window's text box ("Load any File") and into the
// notepad must take well under two seconds up to 10 MB, with one long line as with many
// lines, and hold memory below ten times the file's size; sending from a long line must cost
// the same per character wherever the sender stands. Peak memory is the process's resident
// high-water mark over one load, less what was resident before it.
#include "BenchWindowSet.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "side/Notepad.h"
#include "side/TextBox.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fstream>
#include <malloc.h>
#include <string>

namespace {

using lerno::bench::benchDialogs;

constexpr qsizetype MB = 1024 * 1024;

// About `bytes` of practice words: one line when `lineLength` is 0, otherwise lines of exactly
// that many characters, each ending with CR LF ("PARIS" CR LF for 5).
QByteArray practiceText(qsizetype bytes, qsizetype lineLength) {
  const QByteArray words = "PARIS THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 1234567890, SAID HE. ";
  QByteArray text;
  text.reserve(bytes + words.size() + lineLength + 2);
  if (lineLength == 0) {
    while (text.size() < bytes)
      text += words;
    return text;
  }
  const QByteArray line = words.repeated(lineLength / words.size() + 1).left(lineLength) + "\r\n";
  while (text.size() < bytes)
    text += line;
  return text;
}

void writeFile(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
    qFatal("cannot write %s", qPrintable(name));
}

// Kilobytes from /proc/self/status: "VmRSS" now, "VmHWM" the high-water mark.
long statusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0)
      return std::stol(line.substr(field.size() + 1));
  return 0;
}

void resetHighWaterMark() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Runs one load per iteration and reports its time and its peak memory per byte of the file.
template <class Load, class Unload>
void measureLoads(benchmark::State& state, qsizetype fileBytes, Load load, Unload unload) {
  double peakRatio = 0;
  for (auto _ : state) {
    unload();
    QCoreApplication::processEvents();
    malloc_trim(0); // what the last load freed goes back, so it does not hide this one's peak
    resetHighWaterMark();
    const long before = statusKilobytes("VmRSS");
    load();
    QCoreApplication::processEvents(); // the box lays out and paints what shows
    const long peak = statusKilobytes("VmHWM") - before;
    peakRatio = std::max(peakRatio, static_cast<double>(peak) * 1024 / static_cast<double>(fileBytes));
  }
  unload();
  state.counters["peak_memory_per_file_byte"] = peakRatio;
  state.SetBytesProcessed(state.iterations() * fileBytes);
}

// state.range(0): megabytes; state.range(1): characters per line, 0 for one line.
void LoadAnyFile(benchmark::State& state) {
  const qsizetype bytes = state.range(0) * MB;
  writeFile(QStringLiteral("book.txt"), practiceText(bytes, state.range(1)));
  benchDialogs.fileToOpen = QStringLiteral("book.txt");
  measureLoads(state, bytes, [] { frmTester->btnLoadFileClick(); }, [] { frmTester->Memo1->clear(); });
}

void OpenNotepad(benchmark::State& state) {
  const qsizetype bytes = state.range(0) * MB;
  writeFile(TfrmNotepad::NotesFileName(), practiceText(bytes, state.range(1)));
  measureLoads(
      state, bytes,
      [] {
        frmNotepad->show();
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(frmNotepad, &activation);
      },
      [] {
        frmNotepad->hide();
        frmNotepad->Memo1->clear();
      });
  QFile::remove(TfrmNotepad::NotesFileName());
}

void loadSizes(benchmark::internal::Benchmark* b) {
  for (const long lineLength : {0L, 1L, 5L, 31L, 130L})
    for (const long megabytes : {1L, 5L, 10L})
      b->Args({megabytes, lineLength});
  b->ArgNames({"MB", "line"})->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
}
BENCHMARK(LoadAnyFile)->Apply(loadSizes);
BENCHMARK(OpenNotepad)->Apply(loadSizes);

// What the sender reads per character from a 10 MB line: at its start, middle and end.
void SenderReadsACharacter(benchmark::State& state) {
  static bool loaded = false;
  if (!loaded) {
    writeFile(QStringLiteral("line.txt"), practiceText(10 * MB, 0));
    benchDialogs.fileToOpen = QStringLiteral("line.txt");
    frmTester->btnLoadFileClick();
    loaded = true;
  }
  const int length = frmTester->Memo1->document()->characterCount() - 1;
  // A stretch of 1000 characters, read over and over.
  const int from = std::clamp(static_cast<int>(static_cast<qint64>(length) * state.range(0) / 100) - 1000, 0,
                              length - 1000);
  int position = from;
  for (auto _ : state) {
    benchmark::DoNotOptimize(lerno::BoxCharAt(frmTester->Memo1, position));
    if (++position == from + 1000)
      position = from;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SenderReadsACharacter)->ArgName("percent")->Arg(0)->Arg(50)->Arg(100);

} // namespace

int main(int argc, char** argv) { return lerno::bench::RunWithWindowSet(argc, argv); }
