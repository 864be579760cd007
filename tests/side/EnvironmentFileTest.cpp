/*
 * Tests the environment file's byte format and the line reader under it, without any window.
 * WriteEnvironment and ReadEnvironment round-trip seven lines, each ended by CR LF. ReadTextLines
 * splits on CR LF, LF or CR, drops a byte-order mark, and reads the whole file as Windows-1252
 * when its bytes are not valid UTF-8. Further cases check that breaks inside a value are removed
 * on write, that lines past the seventh are ignored, and that only the exact text TRUE means
 * synchronised.
 */
#include "side/EnvironmentFile.h"
#include "side/TextLines.h"

#include <gtest/gtest.h>

namespace lerno {
namespace {

TEST(EnvironmentFile, StartValuesGiveTheTwentyNineBytes) {
  const QStringList lines = {QStringLiteral("1"),   QStringLiteral("12"), QStringLiteral("14"),
                             QStringLiteral("800"), QStringLiteral("1"),  QStringLiteral("1"),
                             SynchronisedText(false)};
  const QByteArray expected("1\r\n12\r\n14\r\n800\r\n1\r\n1\r\nFALSE\r\n");
  // 15 characters of values plus seven two-byte CR LF endings give 29.
  EXPECT_EQ(expected.size(), 29);
  EXPECT_EQ(WriteEnvironment(lines), expected);
  EXPECT_EQ(ReadEnvironment(expected), lines);
}

TEST(EnvironmentFile, LinesEndAtCrLfLfOrCr) {
  // Builds the expected lists from UTF-8 literals, so non-ASCII expectations can be written as
  // plain text.
  const auto list = [](std::initializer_list<const char*> items) {
    QStringList l;
    for (const char* item : items)
      l << QString::fromUtf8(item);
    return l;
  };
  const struct {
    QByteArray bytes;
    QStringList lines;
  } cases[] = {
      {"a\r\nb\r\n", list({"a", "b"})},
      {"a\nb\n", list({"a", "b"})},
      {"a\rb\r", list({"a", "b"})},
      {"a\r\nb\nc\rd", list({"a", "b", "c", "d"})}, // mixed, last line without an ending
      {"", {}},
      {"\r\n", list({""})},
      {"\n\r", list({"", ""})}, // LF then CR are two endings, not one
      {"a\r\r\nb", list({"a", "", "b"})},
      {" TRUE \r\n", list({" TRUE "})},               // blanks are kept
      {"Gr\xc3\xbc\xc3\x9f" "e\r\n", list({"Grüße"})}, // UTF-8
      {"\xef\xbb\xbf" "12\r\n", list({"12"})},           // byte-order mark dropped
      // Not valid UTF-8: the whole file is Windows-1252, also where it looked like UTF-8.
      {"caf\xe9\r\n\x80 \x93q\x94 \x81", list({"café", "€ “q” \xc2\x81"})},
      {"\xc3\xa9 \xe9", list({"Ã© é"})},
      {"\xef\xbb\xbf" "caf\xe9", list({"café"})},
      // Valid UTF-8 stays UTF-8, noncharacters and separators inside a line included.
      {"a\xe2\x80\xa8" "b\xef\xb7\x90" "c\xf0\x9f\x8e\xa7\r\n", list({"a\xe2\x80\xa8" "b\xef\xb7\x90" "c\xf0\x9f\x8e\xa7"})},
  };
  // The bytes are printed beside any failure to show which case it was.
  for (const auto& c : cases)
    EXPECT_EQ(ReadTextLines(c.bytes), c.lines) << c.bytes.toStdString();
}

TEST(EnvironmentFile, ALineBreakInsideATextNeverAddsALine) {
  const QStringList lines = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("14"),
                             QStringLiteral("800"), QStringLiteral("1"), QStringLiteral("AB\r\nC\rD\n"),
                             QStringLiteral("FALSE")};
  const QByteArray bytes = WriteEnvironment(lines);
  // Every CR and LF inside the sixth value is removed, joining it into ABCD, so the file still has
  // seven lines.
  EXPECT_EQ(bytes, QByteArray("1\r\n12\r\n14\r\n800\r\n1\r\nABCD\r\nFALSE\r\n"));
  // The flag is still read as the last line, so no value has moved.
  EXPECT_EQ(ReadEnvironment(bytes).last(), QStringLiteral("FALSE"));
}

TEST(EnvironmentFile, LinesAfterTheSeventhAreIgnored) {
  const QByteArray bytes("1\n2\n3\n4\n5\n6\nTRUE\nextra\nmore\n");
  const QStringList lines = ReadEnvironment(bytes);
  // Reading stops at the fixed line count, and the seventh line read is the flag, not a later one.
  ASSERT_EQ(lines.size(), EnvironmentLineCount);
  EXPECT_EQ(lines.last(), QStringLiteral("TRUE"));
  // A file with two lines gives two, with no empty lines added to make seven.
  EXPECT_EQ(ReadEnvironment("1\r\n2\r\n").size(), 2); // short files stay short
}

TEST(EnvironmentFile, OnlyExactTrueTurnsSynchronisationOn) {
  EXPECT_TRUE(SynchronisedFromText(QStringLiteral("TRUE")));
  // Lower or mixed case, blanks around the word, FALSE and the empty text all mean not
  // synchronised.
  for (const char* text : {"true", "TRUE ", " TRUE", "True", "FALSE", ""})
    EXPECT_FALSE(SynchronisedFromText(QString::fromUtf8(text))) << text;
}

} // namespace
} // namespace lerno
