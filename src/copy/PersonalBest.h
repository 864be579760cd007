#pragma once
// Copy practice's personal bests: the best score of a finished run for each material (the
// callsign speed mode's speed score apart), kept in "lerno-copy.ini" in the working folder.
// Stopped runs do not count: a run of one item would set a best no whole run could beat.
#include <QString>
#include <optional>

namespace lerno {

inline const QString CopyBestFileName = QStringLiteral("lerno-copy.ini");

struct BestScore {
  QString what;     // the material's caption, or "Callsign speed mode"
  long score = 0;   // per cent, or the speed mode's speed score
  bool speedScore = false;
};

// The best kept in `path` for `what`; none when there is none yet or it cannot be read.
std::optional<long> ReadBest(const QString& path, const QString& what);
// Keeps `score` for `what` when it beats the best in `path`; returns the best before it.
std::optional<long> KeepBest(const QString& path, const BestScore& score);

// What the learner is told at the end of a finished run, given the best before it.
QString BestText(const BestScore& score, std::optional<long> before);

} // namespace lerno
