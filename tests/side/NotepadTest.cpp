#include "FileSizeLimit.h"
#include "platform/ScreenFit.h"
#include "side/Notepad.h"
#include "side/TextBox.h"
#include "side/TextLines.h"
#include "support/FailingReads.h"
#include "support/AppFixture.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStringEncoder>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextBlock>
#include <QTimer>
#include <functional>

namespace lerno::test {
namespace {

const QString notes = QStringLiteral("Notepad.txt");

class Notepad : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }

  TfrmNotepad& pad() { return *frmNotepad; }

  // Opens the notepad without its modal loop; activation is what loads the file.
  void open() {
    pad().show();
    activate();
  }
  void activate() {
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&pad(), &activation);
  }
  // A place of the design, moved just enough for the window to lie on the (small) test screen.
  QPoint onScreen(QPoint designed) {
    return FitOnScreen(QRect(designed, pad().frameGeometry().size()), pad().screen()->availableGeometry());
  }
  // The box's whole text replaced as the learner would: an edit.
  void type(const QString& text) {
    QTextCursor cursor(pad().Memo1->document());
    cursor.select(QTextCursor::Document);
    cursor.insertText(text);
  }
  QString shown() { return pad().Memo1->toPlainText(); }

  static void writeNotes(const QByteArray& bytes) {
    QFile file(notes);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
  }
  static QByteArray notesBytes() {
    QFile file(notes);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
  }

  const QString closeQuestion = QStringLiteral("Save Notepad contents? | Do you want to save your work?");
};

TEST_F(Notepad, FirstOpeningWithoutFileIsEmptyBesideTheMainWindow) {
  open();
  EXPECT_EQ(shown(), QString());
  EXPECT_EQ(pad().pos(), onScreen(frmTester->pos() + QPoint(425, 100)));
  EXPECT_TRUE(pad().screen()->availableGeometry().contains(pad().frameGeometry()));
  EXPECT_EQ(pad().font().family(), frmTester->font().family());
  EXPECT_FALSE(QFile::exists(notes));
}

TEST_F(Notepad, OpeningLoadsTheFileBesideTheMainWindow) {
  writeNotes("first line\r\nsecond \xc3\xa4\nthird\r");
  type(QStringLiteral("typed before"));
  open();
  EXPECT_EQ(shown(), QStringLiteral("first line\nsecond ä\nthird"));
  EXPECT_EQ(pad().pos(), onScreen(frmTester->pos() + QPoint(425, 100)));
}

TEST_F(Notepad, SaveWritesEveryLineWithCrLfAndStaysOpen) {
  open();
  type(QStringLiteral("one\ntwo ä"));
  pad().Button1->click();
  EXPECT_EQ(notesBytes(), QByteArray("one\r\ntwo \xc3\xa4\r\n"));
  EXPECT_TRUE(pad().isVisible());
  EXPECT_TRUE(dialogs.confirmations.isEmpty());

  type(QString());
  pad().Button1->click();
  EXPECT_EQ(notesBytes(), QByteArray());
  activate();
  EXPECT_EQ(shown(), QString());
}

TEST_F(Notepad, CloseWithOkSavesAndTheNextOpeningShowsIt) {
  open();
  type(QStringLiteral("kept"));
  dialogs.confirmAnswer = true;
  pad().Button2->click();
  EXPECT_EQ(dialogs.confirmations, QStringList{closeQuestion});
  EXPECT_FALSE(pad().isVisible());
  EXPECT_EQ(notesBytes(), QByteArray("kept\r\n"));
  type(QStringLiteral("changed while closed"));
  open();
  EXPECT_EQ(shown(), QStringLiteral("kept"));
}

TEST_F(Notepad, CloseWithNoSavesNothing) {
  // Without a file the typed text stays for the next opening.
  open();
  type(QStringLiteral("unsaved"));
  dialogs.confirmAnswer = false;
  pad().Button2->click();
  EXPECT_FALSE(pad().isVisible());
  EXPECT_FALSE(QFile::exists(notes));
  open();
  EXPECT_EQ(shown(), QStringLiteral("unsaved"));

  // With a file, the file's text replaces it.
  writeNotes("on disk\r\n");
  type(QStringLiteral("unsaved again"));
  pad().Button2->click();
  EXPECT_EQ(notesBytes(), QByteArray("on disk\r\n"));
  open();
  EXPECT_EQ(shown(), QStringLiteral("on disk"));
}

TEST_F(Notepad, EveryWayOfClosingAsksWhenTheNotesChanged) {
  const std::pair<const char*, std::function<void(TfrmNotepad&)>> ways[] = {
      {"Esc", [](TfrmNotepad& p) { QTest::keyClick(p.Memo1, Qt::Key_Escape); }},
      {"close box or Alt+F4", [](TfrmNotepad& p) { p.close(); }},
  };
  for (const auto& [name, closeIt] : ways) {
    SCOPED_TRACE(name);
    QFile::remove(notes);
    dialogs.confirmations.clear();
    open();
    type(QStringLiteral("draft"));
    dialogs.confirmAnswer = true;
    closeIt(pad());
    EXPECT_EQ(dialogs.confirmations, QStringList{closeQuestion});
    EXPECT_FALSE(pad().isVisible());
    EXPECT_EQ(notesBytes(), QByteArray("draft\r\n"));

    open();
    type(QStringLiteral("not kept"));
    dialogs.confirmAnswer = false;
    closeIt(pad());
    EXPECT_EQ(dialogs.confirmations.size(), 2);
    EXPECT_FALSE(pad().isVisible());
    EXPECT_EQ(notesBytes(), QByteArray("draft\r\n"));
  }

  // Unchanged notes close from the close box without a question; Esc asks as "Close" does.
  dialogs.confirmations.clear();
  open();
  pad().close();
  EXPECT_FALSE(pad().isVisible());
  EXPECT_TRUE(dialogs.confirmations.isEmpty());

  // A save that fails keeps the window open with the notes.
  open();
  type(QStringLiteral("a much longer text that will not fit"));
  dialogs.confirmAnswer = true;
  {
    const FileSizeLimit fullDisk(4);
    pad().close();
  }
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to create file \"Notepad.txt\"")});
  EXPECT_TRUE(pad().isVisible());
  EXPECT_EQ(notesBytes(), QByteArray("draft\r\n"));
}

TEST_F(Notepad, ReturningToTheOpenWindowKeepsWhatWasTyped) {
  writeNotes("saved\r\n");
  open();
  type(QStringLiteral("typed"));
  pad().move(10, 10);
  activate(); // back from another window, twice
  activate();
  EXPECT_EQ(shown(), QStringLiteral("typed"));
  EXPECT_EQ(pad().pos(), QPoint(10, 10));

  // The next opening loads the file again.
  pad().hide();
  open();
  EXPECT_EQ(shown(), QStringLiteral("saved"));
  EXPECT_EQ(pad().pos(), onScreen(frmTester->pos() + QPoint(425, 100)));
}

TEST_F(Notepad, FailedSaveKeepsTheFileAndTheTypedNotes) {
  writeNotes("earlier notes\r\n");
  open();
  type(QStringLiteral("a much longer text that will not fit"));
  dialogs.confirmAnswer = true;
  {
    const FileSizeLimit fullDisk(4);
    pad().Button1->click();
    pad().Button2->click();
  }
  const QString failed = QStringLiteral("Unable to create file \"Notepad.txt\"");
  EXPECT_EQ(dialogs.errors, (QStringList{failed, failed}));
  EXPECT_EQ(notesBytes(), QByteArray("earlier notes\r\n"));
  EXPECT_TRUE(pad().isVisible()); // the close step is not reached
  // Coming back from the error boxes must not put the older file over the unsaved notes.
  activate();
  activate();
  EXPECT_EQ(shown(), QStringLiteral("a much longer text that will not fit"));
}

TEST_F(Notepad, AnUnreadableNotesFileIsReportedOnceAndNeverSavedOver) {
  writeNotes("earlier notes that must survive\r\n");
  type(QStringLiteral("box before"));
  {
    const FailingReads badSector(12);
    open();
    activate(); // back from the error box, twice
    activate();
  }
  const QString unreadable = QStringLiteral("Unable to open file \"Notepad.txt\"");
  EXPECT_EQ(dialogs.errors, QStringList{unreadable});
  EXPECT_EQ(shown(), QStringLiteral("box before"));

  dialogs.confirmAnswer = true;
  pad().Button2->click();
  EXPECT_EQ(dialogs.errors, (QStringList{unreadable, unreadable}));
  EXPECT_EQ(notesBytes(), QByteArray("earlier notes that must survive\r\n"));
  EXPECT_TRUE(pad().isVisible());

  // Once the file reads again, the next opening shows it.
  pad().hide();
  open();
  EXPECT_EQ(shown(), QStringLiteral("earlier notes that must survive"));
}

const QString longLine = QStringLiteral("dah dit ").repeated(400); // folded in the box

TEST_F(Notepad, FilesKeepTheirBytesUneditedAndTheirEncodingEdited) {
  const auto utf16 = [](const QString& text, bool little) -> QByteArray {
    QStringEncoder encoder(little ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE);
    return QByteArray(little ? "\xFF\xFE" : "\xFE\xFF") + QByteArray(encoder.encode(text));
  };
  const struct {
    const char* name;
    QByteArray file;
    QStringList lines;
    TextEncoding savedAs;
  } cases[] = {
      {"Windows-1252", "caf\xe9 \x80\r\n\r\nna\xefve",
       {QStringLiteral("caf\u00E9 \u20AC"), QString(), QStringLiteral("na\u00EFve")}, TextEncoding::Utf8},
      {"UTF-8, line feeds and separators",
       "a\xe2\x80\xa8" "b\nc\xef\xb7\x90" "d\xef\xb7\x91\xe2\x80\xa9\r" + longLine.toUtf8() + "\n\n",
       {QStringLiteral("a\u2028b"), QStringLiteral("c\uFDD0d\uFDD1\u2029"), longLine, QString()},
       TextEncoding::Utf8},
      {"UTF-8 with a mark", "\xEF\xBB\xBFGr\xc3\xbc\xc3\x9f" "e\n", {QStringLiteral("Gr\u00FC\u00DFe")},
       TextEncoding::Utf8WithBom},
      {"UTF-16 LE, every line end", utf16(QStringLiteral("one\rtwo \U0001F3A7\r\nthree\nfour"), true),
       {QStringLiteral("one"), QStringLiteral("two \U0001F3A7"), QStringLiteral("three"), QStringLiteral("four")},
       TextEncoding::Utf16LittleEndian},
      {"UTF-16 BE", utf16(QStringLiteral("\u00C4\r\n"), false), {QStringLiteral("\u00C4")},
       TextEncoding::Utf16BigEndian},
      {"one empty line", "\r\n", {QString()}, TextEncoding::Utf8},
  };
  dialogs.confirmAnswer = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeNotes(c.file);
    open();
    // A box shows one empty line as it shows none; the file keeps its line all the same.
    EXPECT_EQ(BoxLines(pad().Memo1), c.lines == QStringList{QString()} ? QStringList() : c.lines);
    pad().Button2->click();
    EXPECT_EQ(notesBytes(), c.file);

    // Edited: a line added at the end, saved in the encoding it was read in.
    open();
    QTextCursor end(pad().Memo1->document());
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("\n\u00E9!"));
    pad().Button2->click();
    EXPECT_EQ(notesBytes(), WriteTextLines(c.lines + QStringList{QStringLiteral("\u00E9!")}, c.savedAs));
  }
}

TEST_F(Notepad, EditsInsideAFoldedLineKeepItOneLine) {
  writeNotes(longLine.toUtf8() + "\r\nend\r\n");
  open();
  QTextDocument* document = pad().Memo1->document();
  ASSERT_GT(document->blockCount(), 3);
  // Typed a few characters into the second block of the long line: its place in the line
  // is one less than in the box, which has a fold before it.
  const int typedAt = document->findBlockByNumber(1).position() + 5;
  QTextCursor cursor(document);
  cursor.setPosition(typedAt);
  cursor.insertText(QStringLiteral("X"));
  // A line break typed near the start is a real one.
  cursor.setPosition(10);
  pad().Memo1->setTextCursor(cursor);
  QTest::keyClick(pad().Memo1, Qt::Key_Return);
  pad().Button1->click();
  const int inLine = typedAt - 1;
  EXPECT_EQ(notesBytes(), WriteTextLines({longLine.left(10),
                                          longLine.mid(10, inLine - 10) + u'X' + longLine.mid(inLine),
                                          QStringLiteral("end")}));
}

TEST_F(Notepad, MenuOpensItModallyWithTheNotesFocusedEveryTime) {
  // The first time the learner leaves a button with the focus, which the next opening must
  // not keep: a space typed there would press it.
  for (int opening = 1; opening <= 2; ++opening) {
    SCOPED_TRACE(opening);
    bool wasModal = false;
    QWidget* focused = nullptr;
    QTimer::singleShot(0, [&] {
      wasModal = pad().isModal() && pad().isVisible();
      focused = pad().focusWidget();
      pad().Button1->setFocus(Qt::MouseFocusReason);
      dialogs.confirmAnswer = false;
      pad().Button2->click();
      if (pad().isVisible()) { // never leave the test hanging in the modal loop
        ADD_FAILURE() << "the notepad did not close";
        pad().hide();
      }
    });
    tester().MenuItem2->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(focused, pad().Memo1);
    EXPECT_EQ(dialogs.confirmations.size(), opening);
  }
  EXPECT_EQ(pad().Memo1->accessibleName(), QStringLiteral("Notes"));
}

} // namespace
} // namespace lerno::test
