/*
 * Exercises the window's text sources: the practice-text number box and its page files, the
 * fast-mode word, loading any file, the random-group generator and the dits menu item. The tests
 * write page files into the working directory (writePage gives lines "<tag> <i>"), and
 * dialogs.fileToOpen answers the file dialog. A FailingReads kept alive across one click makes
 * reads break part-way, to check that a read that fails loads nothing and reports the file as
 * unopenable.
 */
#include "TextFixture.h"
#include "support/FailingReads.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lerno::test {
namespace {

using TextSources = TextFixture;

TEST_F(TextSources, PracticeTextNumberBoxLoadsTheLineAndAdvances) {
  writePage(QStringLiteral("P0"), 100, "zero");
  writePage(QStringLiteral("P1"), 100, "one");
  // Only P0, P1 and P9 exist, enough for every number in the table.
  writePage(QStringLiteral("P9"), 50, "nine");
  struct Case {
    const char* box;
    const char* memo;
    const char* boxAfter;
    const char* error;
  };
  // Numbers in range load their line and advance as nextPracticeTextNumber does; out-of-range
  // numbers empty the box with no error; text that is not an integer keeps the box as typed and
  // shows one error, "QZ" included, since only lower case is the fast-mode word.
  const Case cases[] = {
      {"1", "zero 1", "2", nullptr},        {"100", "zero 100", "101", nullptr},
      {"101", "one 1", "102", nullptr},     {"948", "nine 48", "949", nullptr},
      {"949", "nine 49", "1", nullptr},     {"950", "nine 50", "1", nullptr},
      {"0", "", "1", nullptr},              {"2000", "", "1", nullptr},
      {"-5", "", "-4", nullptr},            {"abc", "", "abc", "\"abc\" is an invalid integer"},
      {"QZ", "", "QZ", "\"QZ\" is an invalid integer"}, {"", "", "", "\"\" is an invalid integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    // Resetting the box each time shows which cases replace it: out-of-range numbers leave it
    // empty.
    tester().Memo1->setPlainText(QStringLiteral("before"));
    tester().edTextNumber->setText(QString::fromLatin1(c.box));
    dialogs.errors.clear();
    tester().btnLoadText->click();
    EXPECT_EQ(tester().Memo1->toPlainText(), QString::fromLatin1(c.memo));
    EXPECT_EQ(tester().edTextNumber->text(), QString::fromLatin1(c.boxAfter));
    EXPECT_EQ(dialogs.errors, c.error ? QStringList{QString::fromLatin1(c.error)} : QStringList{});
    EXPECT_FALSE(tester().FastMode);
  }
  // No load shows Memo2 or checks Quickscreen, and FastMode stays off.
  EXPECT_TRUE(tester().Memo2->isHidden());
  EXPECT_FALSE(tester().cbQuickscreen->isChecked());
  // Memo3 keeps the last page read, P9, one text to a line.
  EXPECT_TRUE(tester().Memo3->toPlainText().startsWith(QLatin1String("nine 1\nnine 2\n")));
}

TEST_F(TextSources, FastModeWordSetsFastModeAndTouchesNothingElse) {
  tester().Memo1->setPlainText(QStringLiteral("keep"));
  tester().edTextNumber->setText(QStringLiteral("qz"));
  // "qz" only turns on FastMode and shows Memo2: no text is loaded and the number box keeps "qz".
  tester().btnLoadText->click();
  EXPECT_TRUE(tester().FastMode);
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("keep"));
  EXPECT_EQ(tester().edTextNumber->text(), QStringLiteral("qz"));
  EXPECT_FALSE(tester().Memo2->isHidden());
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(TextSources, MissingOrShortPageFileLeavesTheBoxEmptyAndTheNumber) {
  writePage(QStringLiteral("P0"), 100, "zero");
  tester().edTextNumber->setText(QStringLiteral("5"));
  tester().btnLoadText->click();
  // The P0 page shown now, to check that a failed load leaves it in place.
  const QString pageZero = tester().Memo3->toPlainText();

  // 350 is on page 3, and P3 was never written.
  tester().edTextNumber->setText(QStringLiteral("350"));
  tester().btnLoadText->click();
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to open file \"P3\"")});
  EXPECT_EQ(tester().Memo1->toPlainText(), QString());
  EXPECT_EQ(tester().Memo3->toPlainText(), pageZero);
  EXPECT_EQ(tester().edTextNumber->text(), QStringLiteral("350"));

  // A page file that fails part-way is a file that cannot be read, not a short page.
  dialogs.errors.clear();
  tester().edTextNumber->setText(QStringLiteral("50"));
  {
    const FailingReads badSector(12);
    tester().btnLoadText->click();
  }
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to open file \"P0\"")});
  EXPECT_EQ(tester().Memo3->toPlainText(), pageZero);
  EXPECT_EQ(tester().edTextNumber->text(), QStringLiteral("50"));

  dialogs.errors.clear();
  writePage(QStringLiteral("P9"), 49, "nine"); // the last text is missing
  tester().edTextNumber->setText(QStringLiteral("950"));
  tester().btnLoadText->click();
  ASSERT_EQ(dialogs.errors.size(), 1);
  EXPECT_TRUE(dialogs.errors[0].contains(QLatin1String("950")));
  EXPECT_TRUE(dialogs.errors[0].contains(QLatin1String("\"P9\"")));
  EXPECT_EQ(tester().Memo1->toPlainText(), QString());
  EXPECT_EQ(tester().edTextNumber->text(), QStringLiteral("950"));
}

TEST_F(TextSources, LoadAnyFileReplacesTheTextAsUtf8Lines) {
  // The byte-order mark is dropped, CRLF and LF both end a line, "\xC3\xAD" decodes to í, and the
  // final line end leaves no empty line.
  writeFile(QStringLiteral("story.txt"), "\xEF\xBB\xBFline one\r\nl\xC3\xADne two\n");
  // Set beforehand so the check can see the load reset them to 1 and empty.
  tester().SendPos = 7;
  tester().SentText = QStringLiteral("old");
  dialogs.fileToOpen = QStringLiteral("story.txt");
  tester().btnLoadFile->click();
  EXPECT_EQ(tester().Memo1->toPlainText(), QString::fromUtf8("line one\nl\u00EDne two"));
  EXPECT_FALSE(tester().LernoButton->isEnabled());
  EXPECT_TRUE(tester().Memo2->isHidden());
  EXPECT_TRUE(tester().UsingEdit->isHidden());
  EXPECT_EQ(tester().SendPos, 1);
  EXPECT_EQ(tester().SentText, QString());
  EXPECT_EQ(tester().StatusText(), QStringLiteral("Press <Send Text> to start sending"));
}

TEST_F(TextSources, LoadAnyFileCancelledOrUnreadableKeepsTheText) {
  tester().Memo1->setPlainText(QStringLiteral("keep"));
  // No file chosen is a cancel: text, LernoButton and status stay as they were.
  dialogs.fileToOpen.reset();
  tester().btnLoadFile->click();
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("keep"));
  EXPECT_TRUE(tester().LernoButton->isEnabled());
  EXPECT_EQ(tester().StatusText(), QStringLiteral("Press <Send Text> to start sending"));

  tester().SentText = QStringLiteral("sent");
  dialogs.fileToOpen = QStringLiteral("no such file.txt");
  tester().btnLoadFile->click();
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to open file \"no such file.txt\"")});
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("keep"));
  EXPECT_TRUE(tester().LernoButton->isEnabled());
  EXPECT_EQ(tester().SentText, QStringLiteral("sent"));
  // After a failed open the status asks for a file again, and SentText is kept.
  EXPECT_EQ(tester().StatusText(), QStringLiteral("Choose a test (ASCII) file to load"));

  // A file that fails part-way loads nothing of what was read before the failure.
  writeFile(QStringLiteral("story.txt"), "line one\r\nline two\r\n");
  dialogs.fileToOpen = QStringLiteral("story.txt");
  {
    // The read fails after "line one\r\nli", and none of that reaches the box.
    const FailingReads badSector(12);
    tester().btnLoadFile->click();
  }
  EXPECT_EQ(dialogs.errors.last(), QStringLiteral("Unable to open file \"story.txt\""));
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("keep"));
  EXPECT_TRUE(tester().LernoButton->isEnabled());
}

TEST_F(TextSources, RandomCharsThenGenerateString) {
  // The instructions fill the box and the Generate controls appear.
  tester().MenuItem9->trigger();
  EXPECT_EQ(tester().Memo1->toPlainText(),
            QStringLiteral("Enter characters, no spaces, in the `Enter Characters' box.\n"
                           "Then click the button labelled `Generate'\n"
                           "A random string of them will appear in this box.\n"
                           "After they appear, click the `send text' button to send them"));
  EXPECT_FALSE(tester().Button3->isHidden());
  EXPECT_FALSE(tester().Edit3->isHidden());
  EXPECT_FALSE(tester().Label15->isHidden());

  // An empty set does nothing.
  tester().Button3->click();
  EXPECT_TRUE(tester().Memo1->toPlainText().startsWith(QLatin1String("Enter characters")));
  EXPECT_FALSE(tester().Button3->isHidden());

  tester().Edit3->setText(QStringLiteral("ab"));
  tester().Button3->click();
  const QString groups = tester().Memo1->toPlainText();
  // 63 characters, as in the group rule; the set is kept in GroupChars and the controls hide
  // again.
  EXPECT_EQ(QString(groups).remove(QLatin1Char(' ')).size(), 63);
  EXPECT_EQ(tester().GroupChars, QStringLiteral("ab"));
  EXPECT_TRUE(tester().Button3->isHidden());
  EXPECT_TRUE(tester().Edit3->isHidden());
  EXPECT_TRUE(tester().Label15->isHidden());

  // One distinct character cannot fill the line: what was accepted stands.
  tester().Edit3->setText(QStringLiteral("e"));
  tester().Button3->click();
  // A set of one character gives only the two accepted 'e'.
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("ee"));
}

TEST_F(TextSources, DitsFillTheBox) {
  tester().MenuItem10->trigger();
  // The box is filled with ten '@' characters.
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("@@@@@@@@@@"));
}

} // namespace
} // namespace lerno::test
