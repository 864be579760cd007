/*
 * Keeps a best score per material in an INI file under the PersonalBest group, keyed by the
 * material's caption. KeepBest reads the old best, writes only when none exists or the new score
 * beats it, and returns the old one, which BestText uses to tell a first run, a new best and an
 * unbeaten best apart.
 */
#include "copy/PersonalBest.h"

#include <QSettings>

namespace lerno {
namespace {

const QString Group = QStringLiteral("PersonalBest/");

QString shown(const BestScore& score, long value) {
  return score.speedScore ? QStringLiteral("speed score %1").arg(value) : QStringLiteral("%1 %").arg(value);
}

} // namespace

std::optional<long> ReadBest(const QString& path, const QString& what) {
  const QSettings file(path, QSettings::IniFormat);
  bool ok = false;
  // A stored value that is not a whole number, or is negative, counts as none, so the next score
  // replaces it.
  const long best = file.value(Group + what).toString().toLong(&ok);
  return ok && best >= 0 ? std::optional(best) : std::nullopt;
}

std::optional<long> KeepBest(const QString& path, const BestScore& score) {
  const auto before = ReadBest(path, score.what);
  // A tie leaves the file untouched.
  if (!before || score.score > *before) {
    QSettings file(path, QSettings::IniFormat);
    file.setValue(Group + score.what, QString::number(score.score));
  }
  return before;
}

QString BestText(const BestScore& score, std::optional<long> before) {
  if (!before)
    return QStringLiteral("Your first %1 run: %2, your best so far.").arg(score.what, shown(score, score.score));
  if (score.score > *before)
    return QStringLiteral("A new personal best for %1: %2 (before: %3).")
        .arg(score.what, shown(score, score.score), shown(score, *before));
  return QStringLiteral("Your best for %1: %2.").arg(score.what, shown(score, *before));
}

} // namespace lerno
