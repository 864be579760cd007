// The practice pages shipped beside the program hold the 950 texts in the form the loader
// expects.
#include "side/TextLines.h"
#include "text/PracticeTexts.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace lerno {
namespace {

// Duplicates are checked across all ten pages through `seen`, so a text repeated on another page
// fails too; pages 0 to 8 must hold 100 lines and page 9 holds 50, and 9 × 100 + 50 = 950 is the
// total that the last check compares with PracticeTextCount.
TEST(PracticePages, HoldNineHundredFiftyDistinctSoundableTexts) {
  // Only letters, digits, the blank and ", . ? / - = +" pass, so a tab or a stray carriage return
  // left in a line fails with its code point shown.
  const QString allowed = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.?/-=+");
  QSet<QString> seen;
  for (int page = 0; page <= 9; ++page) {
    const QString name = practicePageFileName(page);
    SCOPED_TRACE(name.toStdString());
    QFile file(QStringLiteral(LERNO_SOURCE_DIR "/data/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = ReadTextLines(file.readAll());
    ASSERT_EQ(lines.size(), page < 9 ? 100 : 50);
    for (int i = 0; i < lines.size(); ++i) {
      const QString& text = lines[i];
      SCOPED_TRACE(i + 1);
      EXPECT_FALSE(text.trimmed().isEmpty());
      for (QChar c : text)
        EXPECT_TRUE(allowed.contains(c)) << "character " << int(c.unicode());
      EXPECT_FALSE(seen.contains(text)) << text.toStdString();
      seen.insert(text);
    }
  }
  EXPECT_EQ(seen.size(), PracticeTextCount);
}

} // namespace
} // namespace lerno
