#pragma once
// The settings file: seven text lines, each followed by CR LF.
//   1 practice text number   2 overall-speed bar   3 character-speed bar   4 pitch bar (Hz)
//   5 start number           6 characters in use   7 "TRUE" or "FALSE": speeds synchronised
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lerno {

inline constexpr int EnvironmentLineCount = 7;
inline QString EnvironmentFileName() { return QStringLiteral("Lernoinit.txt"); }

// The texts of the speeds-synchronised line.
inline QString SynchronisedText(bool synchronised) {
  return synchronised ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}
// Only the exact upper-case word counts as on.
inline bool SynchronisedFromText(const QString& text) { return text == QStringLiteral("TRUE"); }

QByteArray WriteEnvironment(const QStringList& lines);
// The lines of the file, at most seven: whatever follows the seventh is ignored.
QStringList ReadEnvironment(const QByteArray& bytes);

} // namespace lerno
