#include "side/BoxText.h"

#include <gtest/gtest.h>

namespace lerno {
namespace {

// The raw text a box's document holds for a box text: blocks separated by U+2029.
QString documentText(const BoxText& box) {
  return QString(box.text).replace(u'\n', QChar::ParagraphSeparator);
}

QStringList blocksOf(const BoxText& box) { return box.text.split(u'\n'); }

QString repeated(const QString& piece, int times) { return piece.repeated(times); }

TEST(BoxText, LinesComeBackExactlyAsTheyWent) {
  const QString emoji = QStringLiteral("\U0001F3A7");
  const QStringList cases[] = {
      {},
      {QStringLiteral("one"), QStringLiteral(""), QStringLiteral("three"), QStringLiteral("")},
      {QStringLiteral("a\u2028b\u2029c\uFDD0d\uFDD1e\u00A0f\tg\uFFFC")},
      {QStringLiteral("\u2029"), QStringLiteral("\uFDD0\uFDD0")},
      QStringList(3000, QStringLiteral("paris")),
      {repeated(QStringLiteral("word "), 3000), QStringLiteral("short")},
      {repeated(QStringLiteral("x"), 5000) + QStringLiteral("\uFDD0") + repeated(emoji, 2000)},
  };
  for (const QStringList& lines : cases) {
    const BoxText box = ToBoxText(lines);
    EXPECT_EQ(FromBoxText(documentText(box), box.softBreaks), lines) << lines.join(u'|').left(60).toStdString();
    // A file holding the lines gives the same box.
    QString fileText;
    for (const QString& line : lines)
      fileText += line + QStringLiteral("\r\n");
    const BoxText fromFile = FileTextToBoxText(fileText);
    EXPECT_EQ(fromFile.text, box.text);
    EXPECT_EQ(fromFile.softBreaks, box.softBreaks);
  }
  // Line ends inside a line, which no file gives, are kept as characters.
  const QStringList ends = {QStringLiteral("a\rb\nc"), QString(), QString()};
  const BoxText box = ToBoxText(ends);
  EXPECT_FALSE(box.text.contains(u'\r'));
  EXPECT_EQ(FromBoxText(documentText(box), box.softBreaks), ends);
}

TEST(BoxText, LongLinesFoldAfterABlankAndNeverInsideACharacter) {
  const QString emoji = QStringLiteral("\U0001F3A7");
  const BoxText words = ToBoxText({repeated(QStringLiteral("word "), 3000)});
  ASSERT_GT(words.softBreaks.size(), 10u);
  for (const QString& block : blocksOf(words)) {
    EXPECT_LE(block.size(), FoldLength + 4);
    EXPECT_TRUE(block.endsWith(u' '));
  }
  const BoxText noBlanks = ToBoxText({QStringLiteral("a") + repeated(emoji, 5000)});
  const QStringList blocks = blocksOf(noBlanks);
  ASSERT_GT(blocks.size(), 5);
  for (const QString& block : blocks) {
    EXPECT_LE(block.size(), FoldLength + FoldSlack + 1);
    EXPECT_FALSE(block.front().isLowSurrogate());
    EXPECT_FALSE(block.back().isHighSurrogate());
  }
  // Short lines are left alone.
  EXPECT_TRUE(ToBoxText({repeated(QStringLiteral("x"), FoldLength), QStringLiteral("y")}).softBreaks.empty());
}

TEST(BoxText, ShortLinesShareBlocksOfAReadableLength) {
  // A block costs the box far more than a character: 10,000 short lines make a few dozen.
  const BoxText box = ToBoxText(QStringList(10000, QStringLiteral("paris")));
  const QStringList blocks = blocksOf(box);
  EXPECT_LT(blocks.size(), 100);
  for (const QString& block : blocks)
    EXPECT_LE(block.size(), FoldLength);
  EXPECT_TRUE(box.softBreaks.empty());
  EXPECT_EQ(blocks.front().split(QChar::LineSeparator).front(), QStringLiteral("paris"));
  // A line that does not fit starts a block of its own.
  const QString wide = repeated(QStringLiteral("x"), 600);
  EXPECT_EQ(blocksOf(ToBoxText({wide, wide})), (QStringList{wide, wide}));
}

TEST(BoxText, SoftBreaksFollowEditsAndVanishWithTheirBreak) {
  const SoftBreaks start = {{10, 0}, {20, u'\uFDD0'}, {30, 0}};
  const struct {
    qsizetype position, removed, added;
    SoftBreaks after;
  } cases[] = {
      {5, 0, 3, {{13, 0}, {23, u'\uFDD0'}, {33, 0}}},  // typed before them
      {25, 0, 1, {{10, 0}, {20, u'\uFDD0'}, {31, 0}}}, // between
      {40, 2, 0, start},                               // after them
      {20, 1, 0, {{10, 0}, {29, 0}}},                  // the break itself deleted
      {8, 15, 1, {{16, 0}}},                           // a selection over two breaks replaced
      {30, 1, 1, {{10, 0}, {20, u'\uFDD0'}}},          // the break typed over
  };
  for (const auto& c : cases) {
    SoftBreaks breaks = start;
    ShiftSoftBreaks(breaks, c.position, c.removed, c.added);
    EXPECT_EQ(breaks, c.after) << c.position << " " << c.removed << " " << c.added;
  }
  EXPECT_EQ(FindSoftBreak(start, 20)->standsFor, u'\uFDD0');
  EXPECT_EQ(FindSoftBreak(start, 21), nullptr);
}

} // namespace
} // namespace lerno
