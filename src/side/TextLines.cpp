/*
 * Turns lists of lines into file bytes and file bytes back into text, and tells how a file was
 * written so that it can be saved the same way. DecodeTextFile chooses the encoding from a leading
 * byte-order mark. Without one, it tries strict UTF-8 and falls back to decodeWindows1252 on any
 * error. WriteTextLines writes each encoding back, except that Windows-1252 text is written as
 * UTF-8. ReadTextLines splits the decoded text with ForEachLine.
 */
#include "side/TextLines.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace lerno {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F. The five codes it leaves unassigned
// keep their Latin-1 control characters, as Windows itself decodes them.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Each byte gives exactly one character, so the string is sized from the byte count before the
// loop. Bytes 0x80 to 0x9F index the table from zero (0x85 reads entry 5); every other byte keeps
// its own value, so 0x41 stays 'A'.
QString decodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t{byte});
  }
  return text;
}

const QByteArray utf8Bom("\xEF\xBB\xBF");
const QByteArray utf16LeBom("\xFF\xFE");
const QByteArray utf16BeBom("\xFE\xFF");

} // namespace

QByteArray WriteTextLines(const QStringList& lines, TextEncoding encoding) {
  QByteArray bytes;
  switch (encoding) {
  case TextEncoding::Utf8:
  case TextEncoding::Windows1252:
    for (const QString& line : lines) {
      bytes += line.toUtf8();
      bytes += "\r\n";
    }
    return bytes;
  case TextEncoding::Utf8WithBom:
    // Reuses the plain UTF-8 case through the default argument and puts the mark in front.
    return utf8Bom + WriteTextLines(lines);
  case TextEncoding::Utf16LittleEndian:
  case TextEncoding::Utf16BigEndian: {
    const bool little = encoding == TextEncoding::Utf16LittleEndian;
    QStringEncoder utf16(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    bytes = little ? utf16LeBom : utf16BeBom;
    for (const QString& line : lines) {
      bytes += utf16.encode(line);
      // The line ending goes through the same encoder, so it takes the same byte order as the
      // text.
      bytes += utf16.encode(u"\r\n");
    }
    return bytes;
  }
  }
  return bytes;
}

DecodedText DecodeTextFile(const QByteArray& bytes) {
  const QByteArrayView all(bytes);
  if (bytes.startsWith(utf16LeBom) || bytes.startsWith(utf16BeBom)) {
    const bool little = bytes.startsWith(utf16LeBom);
    QStringDecoder utf16(little ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE,
                         QStringDecoder::Flag::Stateless);
    // Both UTF-16 marks are two bytes long, so the same slice drops either one.
    return {utf16.decode(all.sliced(2)), little ? TextEncoding::Utf16LittleEndian : TextEncoding::Utf16BigEndian};
  }
  // A byte-order mark left by another editor is not part of the first line.
  const bool marked = bytes.startsWith(utf8Bom);
  const QByteArrayView body = all.sliced(marked ? utf8Bom.size() : 0);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(body);
  // One invalid sequence anywhere sends the whole body to Windows-1252. A file with a UTF-8 mark
  // and a bad byte is then reported as Windows1252, and its mark stays dropped.
  if (utf8.hasError())
    return {decodeWindows1252(body), TextEncoding::Windows1252};
  return {std::move(text), marked ? TextEncoding::Utf8WithBom : TextEncoding::Utf8};
}

QString DecodeText(const QByteArray& bytes) { return DecodeTextFile(bytes).text; }

QStringList ReadTextLines(const QByteArray& bytes) {
  QStringList lines;
  ForEachLine(DecodeText(bytes), [&lines](QStringView line) { lines << line.toString(); });
  return lines;
}

QString WithoutLineBreaks(QString text) {
  text.remove(u'\r');
  text.remove(u'\n');
  return text;
}

} // namespace lerno
