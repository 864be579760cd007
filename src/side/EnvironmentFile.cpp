#include "side/EnvironmentFile.h"

#include "side/TextLines.h"

namespace lerno {

QByteArray WriteEnvironment(const QStringList& lines) { return WriteTextLines(lines); }

QStringList ReadEnvironment(const QByteArray& bytes) {
  return ReadTextLines(bytes).mid(0, EnvironmentLineCount);
}

} // namespace lerno
