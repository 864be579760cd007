// The band conditions file: any bytes load as settings within their limits.
#include "FuzzInput.h"
#include "conditions/ConditionsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>

// Writes the fuzzer's bytes to a temporary file, loads the conditions and the answer mode from it,
// and checks that each loaded setting lies within its ConditionLimits bounds, endpoints included.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A new name each time: the settings reader caches files by name.
  static int count = 0;
  // The process id keeps names apart between fuzzing processes running at once; the counter keeps
  // them apart between runs of one process.
  const QString path = QDir::temp().filePath(
      QStringLiteral("lerno-fuzz-%1-%2.ini").arg(QCoreApplication::applicationPid()).arg(++count));
  {
    // The inner scope closes the file, so its bytes are flushed before the loaders open it.
    QFile file(path);
    // A file that cannot be written skips this input instead of reporting a crash.
    if (!file.open(QIODevice::WriteOnly))
      return 0;
    file.write(reinterpret_cast<const char*>(data), qsizetype(size));
  }
  const lerno::ConditionSettings s = lerno::LoadConditions(path);
  // Only that loading the answer mode returns is tested; its value is not checked.
  lerno::LoadAnswerMode(path);
  QFile::remove(path);
  using L = lerno::ConditionLimits;
  const auto within = [](double v, double low, double high) { return v >= low && v <= high; };
  lerno::fuzz::Check(within(s.snrDb, L::MinSnr, L::MaxSnr));
  lerno::fuzz::Check(within(s.fadingDepthDb, L::MinFadingDepth, L::MaxFadingDepth));
  lerno::fuzz::Check(within(s.fadingPeriodSeconds, L::MinFadingPeriod, L::MaxFadingPeriod));
  // The offset is checked by its size, so a negative offset passes when its magnitude is within
  // the limits.
  lerno::fuzz::Check(within(std::abs(s.interferenceOffsetHz), L::MinOffset, L::MaxOffset));
  lerno::fuzz::Check(within(s.interferenceWpm, L::MinInterferenceWpm, L::MaxInterferenceWpm));
  lerno::fuzz::Check(within(s.interferenceLevelDb, L::MinInterferenceLevel, L::MaxInterferenceLevel));
  lerno::fuzz::Check(within(s.filterWidthHz, L::MinFilterWidth, L::MaxFilterWidth));
  return 0;
}
