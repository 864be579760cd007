#include "side/TextLines.h"

#include <QStringDecoder>

namespace lerno {
namespace {

// Windows-1252 differs from Latin-1 only in 0x80 to 0x9F. The five codes it leaves unassigned
// keep their Latin-1 control characters, as Windows itself decodes them.
constexpr char16_t windows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString decodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? windows1252High[byte - 0x80] : char16_t{byte});
  }
  return text;
}

} // namespace

QByteArray WriteTextLines(const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8();
    bytes += "\r\n";
  }
  return bytes;
}

QString DecodeText(const QByteArray& bytes) {
  // A byte-order mark left by another editor is not part of the first line.
  const QByteArrayView body = QByteArrayView(bytes).sliced(bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(body);
  return utf8.hasError() ? decodeWindows1252(body) : text;
}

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
