#pragma once
// Text files as lists of lines, the way the program's text boxes load and save them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lerno {

// How a text file was written. A byte-order mark names UTF-8 or UTF-16 (what Windows Notepad
// saves as "Unicode"); without one, UTF-8 when the bytes are valid UTF-8, otherwise the
// Windows 8-bit encoding (Windows-1252) that older notes and settings were saved in.
enum class TextEncoding { Utf8, Utf8WithBom, Utf16LittleEndian, Utf16BigEndian, Windows1252 };

// Every line followed by CR LF, the last one included; no lines give no bytes. UTF-8 unless
// another encoding is asked for; the UTF-16 ones and UTF-8 with a mark begin with their
// byte-order mark. Windows-1252 holds too few characters: its files are written as UTF-8.
QByteArray WriteTextLines(const QStringList& lines, TextEncoding encoding = TextEncoding::Utf8);

struct DecodedText {
  QString text; // without the byte-order mark
  TextEncoding encoding = TextEncoding::Utf8;
};
DecodedText DecodeTextFile(const QByteArray& bytes);
// The text alone.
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
