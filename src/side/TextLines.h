#pragma once
// Text files as lists of lines, the way the program's text boxes load and save them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lerno {

// Every line as UTF-8 followed by CR LF, the last one included; no lines give no bytes.
QByteArray WriteTextLines(const QStringList& lines);

// A file's text: UTF-8 when the bytes are valid UTF-8, otherwise the Windows 8-bit encoding
// (Windows-1252) that older notes and settings were saved in. A leading byte-order mark is
// dropped.
QString DecodeText(const QByteArray& bytes);

// Calls `take` with each line of a file's text; lines end at CR LF, LF or CR. A last line
// without an ending still counts; the ending after the last line does not start another one.
template <class Take>
void ForEachLine(QStringView text, Take&& take) {
  qsizetype start = 0;
  const qsizetype size = text.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = text[i];
    if (c != u'\r' && c != u'\n')
      continue;
    take(text.sliced(start, i - start));
    if (c == u'\r' && i + 1 < size && text[i + 1] == u'\n')
      ++i;
    start = i + 1;
  }
  if (start < size)
    take(text.sliced(start));
}

// The lines of a file's bytes, decoded as above.
QStringList ReadTextLines(const QByteArray& bytes);

// A text for a one-line box: carriage returns and line feeds dropped.
QString WithoutLineBreaks(QString text);

} // namespace lerno
