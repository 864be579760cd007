/*
 * Reads and writes the listening-condition settings as INI files through QSettings. Two tables,
 * one of on/off flags and one of numbers with their ranges, drive both loading and saving, so an
 * entry added to a table is read, clamped and written in the same way. Loading starts from a
 * default ConditionSettings, keeps the default for any missing or unreadable number, and ends with
 * WithinLimits. The export answer mode lives under its own key in the same format. Each save
 * returns an empty string on success, or else an error message.
 */
#include "conditions/ConditionsFile.h"

#include "platform/Errors.h"

#include <QSettings>
#include <algorithm>
#include <cmath>

namespace lerno {
namespace {

using L = ConditionLimits;
using S = ConditionSettings;

struct FlagKey {
  const char* key;
  bool S::*field;
};
// A null field marks the band seed, which is an unsigned integer and so cannot be a double member.
// Its range still bounds it.
struct NumberKey {
  const char* key;
  double S::*field;
  double low;
  double high;
};

// One table for reading and writing: every setting, its key and its range.
constexpr FlagKey Flags[] = {{"Noise/On", &S::noise},
                             {"Fading/On", &S::fading},
                             {"Interference/On", &S::interference},
                             {"Filter/On", &S::filter}};
constexpr NumberKey Numbers[] = {
    {"Noise/SnrDb", &S::snrDb, L::MinSnr, L::MaxSnr},
    {"Fading/DepthDb", &S::fadingDepthDb, L::MinFadingDepth, L::MaxFadingDepth},
    {"Fading/PeriodSeconds", &S::fadingPeriodSeconds, L::MinFadingPeriod, L::MaxFadingPeriod},
    {"Interference/OffsetHz", &S::interferenceOffsetHz, -L::MaxOffset, L::MaxOffset},
    {"Interference/Wpm", &S::interferenceWpm, L::MinInterferenceWpm, L::MaxInterferenceWpm},
    {"Interference/LevelDb", &S::interferenceLevelDb, L::MinInterferenceLevel, L::MaxInterferenceLevel},
    {"Filter/WidthHz", &S::filterWidthHz, L::MinFilterWidth, L::MaxFilterWidth},
    {"Band/Seed", nullptr, L::MinSeed, L::MaxSeed}};

// An unreadable value counts as missing. Qt reads "nan" and "inf" as numbers, but no
// clamp brings NaN into a range, and the sound would go silent without a word.
double number(const QSettings& file, const char* key, double fallback, double low, double high) {
  bool ok = false;
  const double value = file.value(QLatin1String(key)).toDouble(&ok);
  // With a range of 0 to 10, a stored 15 gives 10, "abc" fails to convert and gives the fallback,
  // and "nan" converts but is not finite, so it also gives the fallback.
  return ok && std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

} // namespace

ConditionSettings WithinLimits(ConditionSettings s) {
  for (const NumberKey& key : Numbers)
    if (key.field)
      s.*key.field = std::clamp(s.*key.field, key.low, key.high);
  // The magnitude is raised to at least MinOffset while the sign is kept. If MinOffset were 50,
  // -20 would become -50 and 0 would become +50.
  const double offset = std::max(std::abs(s.interferenceOffsetHz), L::MinOffset);
  s.interferenceOffsetHz = std::copysign(offset, s.interferenceOffsetHz);
  return s;
}

ConditionSettings LoadConditions(const QString& path) {
  const QSettings file(path, QSettings::IniFormat);
  ConditionSettings s;
  for (const FlagKey& flag : Flags)
    s.*flag.field = file.value(QLatin1String(flag.key), false).toBool();
  for (const NumberKey& key : Numbers) {
    if (key.field)
      s.*key.field = number(file, key.key, s.*key.field, key.low, key.high);
    else
      s.seed = static_cast<std::uint32_t>(number(file, key.key, s.seed, key.low, key.high));
  }
  return WithinLimits(s);
}

QString SaveConditions(const QString& path, const ConditionSettings& s) {
  QSettings file(path, QSettings::IniFormat);
  for (const FlagKey& flag : Flags)
    file.setValue(QLatin1String(flag.key), s.*flag.field);
  // The seed is written as an integer rather than a double.
  for (const NumberKey& key : Numbers)
    file.setValue(QLatin1String(key.key), key.field ? QVariant(s.*key.field) : QVariant(s.seed));
  // Syncing first makes the status reflect the actual write.
  file.sync();
  return file.status() == QSettings::NoError ? QString() : createFailedMessage(path);
}

namespace {
const QString AnswerModeKey = QStringLiteral("Export/AnswerMode");
}

bool LoadAnswerMode(const QString& path) {
  // A missing key or an unreadable file gives false.
  return QSettings(path, QSettings::IniFormat).value(AnswerModeKey, false).toBool();
}

QString SaveAnswerMode(const QString& path, bool answerMode) {
  QSettings file(path, QSettings::IniFormat);
  file.setValue(AnswerModeKey, answerMode);
  file.sync();
  return file.status() == QSettings::NoError ? QString() : createFailedMessage(path);
}

} // namespace lerno
