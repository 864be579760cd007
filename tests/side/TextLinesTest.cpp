/*
 * Tests that decoding picks a file's encoding from its byte order mark, or without one falls back
 * to UTF-8 or Windows-1252, and splits lines on CR, LF or CR LF; writing the lines back keeps that
 * encoding and mark and ends every line with CR LF.
 */
#include "side/TextLines.h"

#include <QStringEncoder>
#include <gtest/gtest.h>

namespace lerno {
namespace {

// The encoder is built without the byte-order-mark flag, so the cases prepend each mark
// themselves.
QByteArray utf16(const QString& text, QStringEncoder::Encoding encoding) {
  QStringEncoder encoder(encoding);
  return encoder.encode(text);
}

TEST(TextLines, AByteOrderMarkNamesTheEncodingAndWritingKeepsIt) {
  // Mixes CR, CR LF and LF endings, an empty line, a last line with no ending, and a character
  // that UTF-16 stores as a surrogate pair.
  const QString text = QStringLiteral("one\rtwo \u00E4\U0001F3A7\r\nthree\n\nfour");
  const QStringList lines = {QStringLiteral("one"), QStringLiteral("two \u00E4\U0001F3A7"),
                             QStringLiteral("three"), QString(), QStringLiteral("four")};
  const struct {
    const char* name;
    QByteArray bytes;
    TextEncoding encoding;
  } cases[] = {
      {"UTF-16 LE", "\xFF\xFE" + utf16(text, QStringEncoder::Utf16LE), TextEncoding::Utf16LittleEndian},
      {"UTF-16 BE", "\xFE\xFF" + utf16(text, QStringEncoder::Utf16BE), TextEncoding::Utf16BigEndian},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + text.toUtf8(), TextEncoding::Utf8WithBom},
      {"UTF-8", text.toUtf8(), TextEncoding::Utf8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = DecodeTextFile(c.bytes);
    EXPECT_EQ(decoded.text, text);
    EXPECT_EQ(decoded.encoding, c.encoding);
    EXPECT_EQ(ReadTextLines(c.bytes), lines);
    // Written back: the same mark and encoding, every line ended with CR LF.
    const QByteArray written = WriteTextLines(lines, c.encoding);
    EXPECT_EQ(DecodeTextFile(written).encoding, c.encoding);
    EXPECT_EQ(DecodeText(written), lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
  }
  // Two mark bytes plus three two-byte units make 8 bytes; the length is given because the literal
  // contains zero bytes.
  EXPECT_EQ(WriteTextLines({QStringLiteral("a")}, TextEncoding::Utf16LittleEndian),
            QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8));

  // Windows-1252 cannot hold every character: its files are written back as UTF-8.
  const DecodedText old = DecodeTextFile("caf\xe9\r\n");
  // A lone 0xE9 followed by CR is not valid UTF-8, so the bytes are read as Windows-1252.
  EXPECT_EQ(old.encoding, TextEncoding::Windows1252);
  EXPECT_EQ(WriteTextLines({QStringLiteral("\u0142")}, old.encoding), QByteArray("\xc5\x82\r\n"));
}

} // namespace
} // namespace lerno
