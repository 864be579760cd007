/*
 * Drives the save and load environment commands through the main window's menu and checks both the
 * seven-line file and every control a line feeds. Controls is a snapshot of all those controls,
 * compared as a whole with its defaulted equality and printed field by field on failure. The
 * LoadCase table feeds a parameterised test: each case starts from the start-up snapshot, lets its
 * expect function edit that into the wanted result, writes the file and loads it. Other tests
 * cover a missing or unreadable file, pasted line breaks, and saves that cannot create or finish
 * the file, with FailingReads and FileSizeLimit standing in for disk faults.
 */
#include "FileSizeLimit.h"
#include "platform/Errors.h"
#include "support/AppFixture.h"
#include "support/FailingReads.h"
#include "support/TestFiles.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <functional>
#include <ostream>

namespace lerno::test {
namespace {

// Seven values in the order the loads apply them: text number, overall speed, character speed,
// pitch, start number, the text in use and the synchronisation flag, each ended by CR LF.
const QByteArray startFile("1\r\n12\r\n14\r\n800\r\n1\r\n1\r\nFALSE\r\n");

// Everything a load can touch.
struct Controls {
  QString textNumber;
  // Overall, character and pitch bars; the three boxes below hold the text shown beside them.
  int overall = 0, character = 0, pitch = 0; // bar positions
  QString overallBox, characterBox, pitchBox;
  QString startNum, usingText;
  bool synchronised = false;
  QString caption;
  // One EXPECT_EQ then compares every field, and PrintTo below lets a failure show which one
  // differs.
  bool operator==(const Controls&) const = default;
};

void PrintTo(const Controls& c, std::ostream* os) {
  *os << "{" << c.textNumber.toStdString() << " bars " << c.overall << "/" << c.character << "/"
      << c.pitch << " boxes " << c.overallBox.toStdString() << "/" << c.characterBox.toStdString() << "/"
      << c.pitchBox.toStdString() << " " << c.startNum.toStdString() << " " << c.usingText.toStdString()
      << (c.synchronised ? " sync " : " separate ") << c.caption.toStdString() << "}";
}

class EnvironmentCommands : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }

  Controls controls() {
    TfrmTester& t = tester();
    // Aggregate initialisation is positional, so this list must follow the field order of
    // Controls; swapping two QString fields would still compile and mismatch silently.
    return {t.edTextNumber->text(),      t.CSpeedScrollbar->value(), t.SpeedScrollBar->value(),
            t.FreqScrollbar->value(),    t.CSpeedEdit->text(),       t.SpeedEdit->text(),
            t.FreqEdit->text(),          t.StartNumEdit->text(),     t.UsingEdit->text(),
            t.SpeedsSynchronised,        t.btnSynchonise->text()};
  }

  // Both commands as the learner reaches them: through the menu and the guard.
  void save() { tester().MenuItem3->trigger(); }
  // The menu items run the same path as the learner's clicks, including any guard in front of the
  // commands.
  void load() { tester().MenuItem5->trigger(); }
};

TEST_F(EnvironmentCommands, SavingAtStartWritesTheSevenLines) {
  save();
  EXPECT_TRUE(dialogs.errors.isEmpty());
  // Start-up values saved unchanged must give exactly the 29 start bytes, and the third memo shows
  // the same seven lines without CR.
  EXPECT_EQ(fileBytes(QStringLiteral("Lernoinit.txt")), startFile);
  EXPECT_EQ(tester().Memo3->toPlainText(), QStringLiteral("1\n12\n14\n800\n1\n1\nFALSE"));
}

TEST_F(EnvironmentCommands, RoundTripChangesNothingAndRunsNoHandler) {
  TfrmTester& t = tester();
  t.edTextNumber->setText(QStringLiteral("42"));
  t.CSpeedScrollbar->setValue(15);
  t.FreqScrollbar->setValue(650);
  t.StartNumEdit->setText(QStringLiteral("3"));
  t.UsingEdit->setText(QStringLiteral("Grüße"));
  // The click turns synchronisation on, so the flag round-trips as TRUE rather than the start
  // value.
  t.btnSynchonise->click();
  const Controls before = controls();
  save();
  // Spies attach after the save and before the load, so only signals raised by the load are
  // counted; zero means loading equal values moved no bar.
  QSignalSpy overall(t.CSpeedScrollbar, &QScrollBar::valueChanged);
  QSignalSpy character(t.SpeedScrollBar, &QScrollBar::valueChanged);
  QSignalSpy pitch(t.FreqScrollbar, &QScrollBar::valueChanged);
  load();
  EXPECT_TRUE(dialogs.errors.isEmpty());
  EXPECT_EQ(controls(), before);
  EXPECT_EQ(overall.count() + character.count() + pitch.count(), 0);
}

// One file loaded right after start; `expect` turns the state before the load into the
// state after it.
struct LoadCase {
  const char* name;
  QByteArray file;
  QString error;
  std::function<void(Controls&)> expect;
  // When set, the test turns synchronisation on before the load, to see how the old flag acts on
  // the bars.
  bool synchronisedBefore = false;
};

void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

const LoadCase loadCases[] = {
    {"CharacterBarAlreadyAt14SignalsNothing", startFile, {}, [](Controls&) {}},
    {"OverallSpeedAboveNormalRangeClampsTo20", "1\r\n30\r\n14\r\n800\r\n1\r\n1\r\nFALSE\r\n", {},
     [](Controls& c) {
       c.overall = 20;
       c.overallBox = QStringLiteral("20");
     }},
    {"Pitch2000ClampsTo1000", "1\r\n12\r\n14\r\n2000\r\n1\r\n1\r\nFALSE\r\n", {},
     [](Controls& c) {
       c.pitch = 1000;
       c.pitchBox = QStringLiteral("1000");
     }},
    {"LowerCaseTrueTurnsSynchronisationOff", "1\r\n12\r\n14\r\n800\r\n1\r\n1\r\ntrue\r\n", {},
     [](Controls&) {}, true},
    {"TrueWithBlankTurnsSynchronisationOff", "1\r\n12\r\n14\r\n800\r\n1\r\n1\r\nTRUE \r\n", {},
     [](Controls&) {}, true},
    {"TrueTurnsSynchronisationOnAndKeepsTheBars", "1\r\n15\r\n20\r\n800\r\n1\r\n1\r\nTRUE", {},
     [](Controls& c) {
       c.overall = 15;
       c.overallBox = QStringLiteral("15");
       c.character = 20;
       c.characterBox = QStringLiteral("20");
       c.synchronised = true;
       // While synchronised the button offers the opposite action, so its caption reads Separate
       // Speeds.
       c.caption = QStringLiteral("Separate Speeds");
     }},
    // The flag is applied last: while the bars load, the old flag still ties them together.
    {"SynchronisedBarsMoveTogetherUntilTheFlagLoads", "1\r\n15\r\n18\r\n800\r\n1\r\n1\r\nFALSE\r\n", {},
     [](Controls& c) {
       // With the old flag still on, loading 18 into the character bar after 15 into the overall
       // bar drags the overall bar to 18 as well.
       c.overall = c.character = 18;
       c.overallBox = c.characterBox = QStringLiteral("18");
     },
     true},
    {"LfEndingsAndTextLines", "7\n12\n14\n800\n2\nGr\xc3\xbc\xc3\x9f" "e\nFALSE\nignored\n", {},
     [](Controls& c) {
       c.textNumber = QStringLiteral("7");
       c.startNum = QStringLiteral("2");
       c.usingText = QStringLiteral("Grüße");
     }},
    {"EmptyFileChangesNoControl", "", QStringLiteral("List index exceeds bounds (0)"), [](Controls&) {}},
    {"FourLinesApplyNumberAndBarsThenFail", "5\r\n15\r\n20\r\n600\r\n",
     QStringLiteral("List index exceeds bounds (4)"),
     [](Controls& c) {
       // Only four lines: the first four are applied before reading a fifth fails with index 4,
       // and the flag keeps its earlier value.
       c.textNumber = QStringLiteral("5");
       c.overall = 15;
       c.overallBox = QStringLiteral("15");
       c.character = 20;
       c.characterBox = QStringLiteral("20");
       c.pitch = 600;
       c.pitchBox = QStringLiteral("600");
     }},
    {"LettersInLine3StopAfterLine2", "9\r\n15\r\nabc\r\n600\r\n2\r\n2\r\nTRUE\r\n",
     QStringLiteral("\"abc\" is an invalid integer"),
     [](Controls& c) {
       c.textNumber = QStringLiteral("9");
       c.overall = 15;
       c.overallBox = QStringLiteral("15");
     }},
    {"TrailingBlankInLine2IsNotAnInteger", "9\r\n15 \r\n20\r\n600\r\n2\r\n2\r\nTRUE\r\n",
     QStringLiteral("\"15 \" is an invalid integer"), [](Controls& c) { c.textNumber = QStringLiteral("9"); }},
};

// Combines the menu fixture with the case table, so each case runs in a fresh main window.
class EnvironmentLoad : public EnvironmentCommands, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(EnvironmentLoad, AppliesEachLineThroughItsControl) {
  const LoadCase& c = GetParam();
  TfrmTester& t = tester();
  if (c.synchronisedBefore) {
    t.SpeedsSynchronised = true;
    t.btnSynchonise->setText(QStringLiteral("Separate Speeds"));
  }
  Controls expected = controls();
  if (c.error.isEmpty()) { // a load that reaches line 7 leaves the flag off unless it says TRUE
    expected.synchronised = false;
    expected.caption = QStringLiteral("Synchonise Speeds");
  }
  // The case edits the pre-load snapshot into what the load should leave.
  c.expect(expected);
  writeFile(QStringLiteral("Lernoinit.txt"), c.file);
  load();
  EXPECT_EQ(controls(), expected);
  // Each failing case expects exactly one error message and each good case expects none.
  EXPECT_EQ(dialogs.errors, c.error.isEmpty() ? QStringList() : QStringList{c.error});
}

// Each instance is named after its case, so failures read as the case name.
INSTANTIATE_TEST_SUITE_P(Files, EnvironmentLoad, ::testing::ValuesIn(loadCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(EnvironmentCommands, MissingOrUnreadableFileChangesNothing) {
  const Controls before = controls();
  const QString unreadable = QStringLiteral("Unable to open file \"Lernoinit.txt\"");
  // No file has been written yet, so the open itself fails.
  load();
  EXPECT_EQ(dialogs.errors, QStringList{unreadable});
  EXPECT_EQ(controls(), before);

  // A file that fails part-way applies none of the lines read before the failure.
  writeFile(QStringLiteral("Lernoinit.txt"), "7\r\n15\r\n20\r\n600\r\n2\r\n3\r\nTRUE\r\n");
  {
    // The scope object makes the read fail part-way, and the failure is reported with the same
    // unable-to-open message.
    const FailingReads badSector(12);
    load();
  }
  EXPECT_EQ(dialogs.errors, (QStringList{unreadable, unreadable}));
  // None of the lines read before the failure reached a control.
  EXPECT_EQ(controls(), before);
}

TEST_F(EnvironmentCommands, PastedLineBreaksNeverReachTheFile) {
  TfrmTester& t = tester();
  // The clipboard holds both a CR LF and a lone LF.
  QApplication::clipboard()->setText(QStringLiteral("AB\r\nC\n"));
  t.UsingEdit->setText(QStringLiteral("xy"));
  t.UsingEdit->setCursorPosition(1);
  t.UsingEdit->paste();
  // Both breaks are dropped on paste, and the cursor lands after the three pasted characters, at
  // 4.
  EXPECT_EQ(t.UsingEdit->text(), QStringLiteral("xABCy"));
  EXPECT_EQ(t.UsingEdit->cursorPosition(), 4);
  // Text set from code also loses its line breaks.
  t.StartNumEdit->setText(QStringLiteral("3\r\n"));
  EXPECT_EQ(t.StartNumEdit->text(), QStringLiteral("3"));

  save();
  EXPECT_EQ(fileBytes(QStringLiteral("Lernoinit.txt")),
            QByteArray("1\r\n12\r\n14\r\n800\r\n3\r\nxABCy\r\nFALSE\r\n"));
  load();
  EXPECT_TRUE(dialogs.errors.isEmpty());
}

// Root may write into any folder, so a folder in the file's place stands for one that
// cannot be written.
TEST_F(EnvironmentCommands, SaveThatCannotCreateTheFileSaysSo) {
  // A folder under the file's name makes creating the file fail.
  ASSERT_TRUE(QDir().mkdir(QStringLiteral("Lernoinit.txt")));
  save();
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to create file \"Lernoinit.txt\"")});
  // The memo still shows the seven lines that would have been saved.
  EXPECT_EQ(tester().Memo3->toPlainText(), QStringLiteral("1\n12\n14\n800\n1\n1\nFALSE"));
}

TEST_F(EnvironmentCommands, FailedSaveLeavesTheEarlierFileIntact) {
  const QByteArray earlier("3\r\n15\r\n20\r\n600\r\n2\r\n2\r\nTRUE\r\n");
  writeFile(QStringLiteral("Lernoinit.txt"), earlier);
  {
    // Writes past 4 bytes fail for this scope, well short of the 29 bytes a save needs.
    const FileSizeLimit fullDisk(4);
    save();
  }
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("Unable to create file \"Lernoinit.txt\"")});
  EXPECT_EQ(fileBytes(QStringLiteral("Lernoinit.txt")), earlier);
  // Only the earlier file is in the folder afterwards, so the failed save left no partial or extra
  // file.
  EXPECT_EQ(QDir().entryList(QDir::Files), QStringList{QStringLiteral("Lernoinit.txt")}); // no leftovers
}

} // namespace
} // namespace lerno::test
