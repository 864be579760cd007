#include "side/TextLines.h"

namespace lerno {

QByteArray WriteTextLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QStringList ReadTextLines(const QByteArray& bytes) {
  QStringList lines;
  // A byte-order mark left by another editor is not part of the first line.
  qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
  const qsizetype size = bytes.size();
  for (qsizetype i = start; i < size; ++i) {
    const char c = bytes[i];
    if (c != '\r' && c != '\n')
      continue;
    lines << QString::fromUtf8(bytes.mid(start, i - start));
    if (c == '\r' && i + 1 < size && bytes[i + 1] == '\n')
      ++i;
    start = i + 1;
  }
  if (start < size)
    lines << QString::fromUtf8(bytes.mid(start));
  return lines;
}

} // namespace lerno
