#include "side/EnvironmentFile.h"

#include "side/TextLines.h"

namespace lerno {

// A line break inside a text would split its line in two and shift every later line.
QByteArray WriteEnvironment(const QStringList& lines) {
  QStringList oneLineEach;
  for (const QString& line : lines)
    oneLineEach << WithoutLineBreaks(line);
  return WriteTextLines(oneLineEach);
}

QStringList ReadEnvironment(const QByteArray& bytes) {
  return ReadTextLines(bytes).mid(0, EnvironmentLineCount);
}

} // namespace lerno
