/*
 * Checks the main window just after start-up: each named control's visibility, enabled state and
 * shown value, the trainer's starting fields, how the side windows and the sound engine are
 * created and parented, and the names an accessibility client finds. The fixture shows the main
 * window before every test. One test rebuilds the windows without showing them, to see what the
 * engine holds before the first show. Controls are found by object name, so the tables pin both
 * the names and their designed values.
 */
#include "support/AppFixture.h"

#include "side/About.h"
#include "side/Notepad.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAbstractSlider>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>

namespace lerno::test {
namespace {

class StartState : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }
};

// What a control shows: its caption, text or position, whichever it has.
QString shown(QWidget* w) {
  // The check box case must come before the general button case, because a QCheckBox is also a
  // QAbstractButton; its state is appended as " [x]" or " [ ]". Spin boxes and sliders read as
  // "min..max at value", e.g. "3..20 at 12", and any other widget gives an empty string.
  if (auto* b = qobject_cast<QCheckBox*>(w))
    return b->text() + (b->isChecked() ? QStringLiteral(" [x]") : QStringLiteral(" [ ]"));
  if (auto* b = qobject_cast<QAbstractButton*>(w))
    return b->text();
  if (auto* l = qobject_cast<QLabel*>(w))
    return l->text();
  if (auto* e = qobject_cast<QLineEdit*>(w))
    return e->text();
  if (auto* m = qobject_cast<QPlainTextEdit*>(w))
    return m->toPlainText();
  if (auto* s = qobject_cast<QSpinBox*>(w))
    return QStringLiteral("%1..%2 at %3").arg(s->minimum()).arg(s->maximum()).arg(s->value());
  if (auto* s = qobject_cast<QAbstractSlider*>(w))
    return QStringLiteral("%1..%2 at %3").arg(s->minimum()).arg(s->maximum()).arg(s->value());
  if (auto* g = qobject_cast<QGroupBox*>(w))
    return g->title();
  return QString();
}

TEST_F(StartState, EveryControlStartsAsDesigned) {
  struct Row {
    const char* name;
    bool visible;
    bool enabled;
    const char* shows;
  };
  // isVisible is true only when a control and all its ancestors are shown, so the hidden rows
  // include the tone and progress controls that the toggles reveal. Both send buttons start
  // disabled.
  const Row rows[] = {
      {"btnLoadFile", true, true, "Load any File"},
      {"btnLoadText", true, true, "Load practice Text"},
      {"Label1", true, true, "Practice Text Number (1-950)"},
      {"edTextNumber", true, true, "1"},
      {"cbQuickscreen", true, true, "Show Quickscreen [x]"},
      {"cbShowText", true, true, "Show Text [x]"},
      {"btnSendText", true, true, "Send Text"},
      {"CheckBox3", false, true, "SquareWave [ ]"},
      {"SpinEdit3", false, true, "0..3 at 1"},
      {"Label17", false, true, "Harmonics"},
      {"SpinEdit2", false, true, "1..50 at 5"},
      {"Label16", false, true, "Rise/Fall time, msec"},
      {"Image1", true, true, ""},
      {"btnPause", true, true, "Pause"},
      {"btnAbort_Show", true, true, "Abort/Show Text"},
      {"btnFont", true, true, "Font"},
      {"Memo1", true, true, ""},
      {"Memo2", true, true,
       "---Quickstart Instructions---\nPress <Start Lerno> button,\nPress <Start Sending> button,\n"
       "Type each character you hear,\nIf it's unknown, wait.  You'll be shown.\nStop with <Stop Lerno> button"},
      {"LernoButton", true, true, "Start Lerno"},
      {"LernoSendButton", true, false, "Start Sending"},
      {"LernoStopButton", true, false, "Stop Lerno"},
      {"rgLernoMethod", true, true, "Lerno Method:"},
      {"Label12", false, true, "Text as sent:"},
      {"edit2", false, true, ""},
      {"StartNumLabel", false, true, "Characters to Start:"},
      {"StartNumEdit", false, true, "1"},
      {"Label15", false, true, "Enter Characters"},
      {"Edit3", false, true, ""},
      {"Button3", false, true, "Generate String"},
      {"SpinEdit1", false, true, "0..10 at 0"},
      {"Label14", false, true, "F compression"},
      {"UsingEdit", false, true, "1"},
      {"Label11", false, true, "Characters in use"},
      {"btnPlayNote", false, true, "Play Note"},
      {"Memo3", false, true, "Memo3"},
      {"Label6", true, true, "Overall Message Speed"},
      {"Label2", true, true, "3"},
      {"Label3", true, true, "20"},
      {"CSpeedScrollbar", true, true, "3..20 at 12"},
      {"CSpeedEdit", true, true, "12"},
      {"btnSynchonise", true, true, "Synchonise Speeds"},
      {"Label7", true, true, "Character Send Speed"},
      {"Label4", true, true, "12"},
      {"Label5", true, true, "35"},
      {"SpeedScrollBar", true, true, "12..35 at 14"}, // the bar at 14 ...
      {"SpeedEdit", true, true, "12"},                // ... while its box says 12
      {"Label8", true, true, "Audio Frequency"},
      {"Label10", true, true, "500"},
      {"Label9", true, true, "1000"},
      {"FreqScrollbar", true, true, "500..1000 at 800"},
      {"FreqEdit", true, true, "800"},
      {"Panel2", false, true, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    auto* w = tester().findChild<QWidget*>(QLatin1String(row.name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->isVisible(), row.visible);
    EXPECT_EQ(w->isEnabled(), row.enabled);
    EXPECT_EQ(shown(w), QString::fromUtf8(row.shows));
  }
  // Index 0 matches CharOrder starting equal to the Varden order in the test below.
  EXPECT_EQ(tester().LernoMethodIndex(), 0);
  EXPECT_EQ(tester().StatusText(), QStringLiteral("Welcome to the VARNO Lerno Morse programme."));
  EXPECT_FALSE(tester().Timer1->isActive());
  EXPECT_FALSE(tester().Timer2->isActive());
  // Both timers have their intervals (milliseconds) set but are not yet running.
  EXPECT_EQ(tester().Timer1->interval(), 1000);
  EXPECT_EQ(tester().Timer2->interval(), 100);
  // The chart panel is put away: the window is shorter than designed by its height.
  EXPECT_EQ(tester().ClientHeight(), TfrmTester::DesignedClientHeight - 119);
  EXPECT_TRUE(tester().windowTitle().contains(QStringLiteral("Morse code trainer")));
}

TEST_F(StartState, WindowSetIsCreatedInOrderAndLinked) {
  // Stops the test if any of the four global window pointers is null, since the checks below
  // dereference them.
  ASSERT_TRUE(frmTester && frmNotepad && frmAbout && frmSoundUnit);
  // The side windows belong to the main window and wait hidden; the engine is never shown.
  EXPECT_EQ(frmNotepad->parent(), frmTester);
  EXPECT_EQ(frmAbout->parent(), frmTester);
  EXPECT_FALSE(frmNotepad->isVisible());
  EXPECT_FALSE(frmAbout->isVisible());
  EXPECT_FALSE(frmSoundUnit->isVisible());
  // The engine, created last, built its wave table from the main window's harmonics box
  // (1 harmonic: a quarter cycle holds 21845 rather than the sine's 32767).
  EXPECT_EQ(sound().WaveTable[8192], 21845);
}

TEST_F(StartState, TrainerStateStartValues) {
  const TfrmTester& w = tester();
  EXPECT_EQ(w.CharSpeed, 12.0);
  EXPECT_EQ(w.OverallSpeed, 12.0);
  EXPECT_EQ(w.CharGap, 2400.0);
  EXPECT_EQ(w.WordGap, 4800.0);
  EXPECT_EQ(w.CharSpaceFactor, 0.0);
  EXPECT_EQ(w.WordSpaceFactor, 0.0);
  EXPECT_EQ(w.FarnsworthRatio, 0.0);
  EXPECT_EQ(w.VardenOrder, QStringLiteral("q7zg098o1jpwlram6bxdyckn23fu45vhsite.,?/"));
  EXPECT_EQ(w.KochOrder, QStringLiteral("kmrsuaptlowi.njef0y,vg5/q9zh38b?427c1d6x"));
  // Both orders are 40 characters long, which the ErrorWeight check below covers from index 1.
  EXPECT_EQ(w.CharOrder, w.VardenOrder);
  // Drill fields stay zero until the first drill starts.
  EXPECT_EQ(w.CharsInUse, 0);
  EXPECT_EQ(w.AnswerAllowance, 0.0);
  // ErrorWeight is read from 1 to 40, one entry per character of the 40-character orders.
  for (int i = 1; i <= 40; ++i)
    EXPECT_EQ(w.ErrorWeight[i], 0.0);
  EXPECT_FALSE(w.DrillActive || w.DrillSending || w.AwaitingAnswer || w.Sending || w.Paused ||
               w.FastMode || w.ShowTime || w.ShowUppercase || w.SpeedsSynchronised);
}

// What a screen reader or a GUI robot finds: walk the window's accessibility tree.
void collectAccessibleNames(QAccessibleInterface* node, QStringList& names, int depth = 0) {
  // Depth-first walk that keeps every non-empty Name. The depth cap of 30 bounds the recursion,
  // and null children end their branch at this check.
  if (!node || depth > 30)
    return;
  const QString name = node->text(QAccessible::Name);
  if (!name.isEmpty())
    names << name;
  for (int i = 0; i < node->childCount(); ++i)
    collectAccessibleNames(node->child(i), names, depth + 1);
}

TEST_F(StartState, ARobotFindsEveryControlByItsAccessibleName) {
  TfrmTester& w = tester();
  // Show what starts hidden, so that the whole tree is there to walk.
  for (QWidget* child : w.findChildren<QWidget*>())
    child->setVisible(true);
  QStringList found;
  collectAccessibleNames(QAccessible::queryAccessibleInterface(&w), found);
  // Menu captions come from the actions themselves: top-level menus and their direct items only.
  for (QAction* top : w.menuBar()->actions()) {
    found << top->text();
    if (top->menu())
      for (QAction* item : top->menu()->actions())
        found << item->text();
  }
  // Each expected name must appear somewhere in the list, and extra names are allowed. An
  // accessible name need not equal the text a control shows.
  const QStringList expected = {
      // labelled boxes and bars, by their label
      "Practice Text Number (1-950)", "Characters to Start:", "Characters in use", "Enter Characters",
      "Text as sent:", "F compression", "Rise/Fall time, msec", "Harmonics", "Overall Message Speed",
      "Character Send Speed", "Audio Frequency",
      // controls without a label
      "Text", "Quickstart Instructions", "Overall Message Speed value", "Character Send Speed value",
      "Audio Frequency value", "Scratch list", "Progress chart", "Exit",
      // buttons, check boxes and radio buttons by their caption
      "Load any File", "Load practice Text", "Show Quickscreen", "Show Text", "Send Text", "SquareWave",
      "Pause", "Abort/Show Text", "Font", "Start Lerno", "Start Sending", "Stop Lerno", "Varden Method",
      "Koch Method", "Generate String", "Play Note", "Synchronise Speeds",
      // menu items
      "Advanced", "Save Environment", "Load Environment", "Fast Mode", "Slow Mode", "Toggle Progress",
      "Random Chars", "Dits", "Toggle Tone", "Toggle Uppercase", "Toggle Show Time", "Notepad", "Help",
      "Help File", "About"};
  for (const QString& name : expected)
    EXPECT_TRUE(found.contains(name)) << name.toStdString();
}

TEST_F(StartState, EngineHoldsOnlyTheDitBeforeTheFirstShow) {
  // TearDown followed by the base SetUp rebuilds the window set without showMainWindow, so the
  // engine is read before any show.
  TearDown();
  AppFixture::SetUp(); // not shown this time
  // Before the first show only the dit length is set. Showing fills in the rest, e.g. DahLen
  // becomes 3600, three times the 1200 dit.
  EXPECT_EQ(sound().DitLen, 1200);
  EXPECT_EQ(sound().DahLen, 0);
  EXPECT_EQ(sound().CharGapLen, 0);
  EXPECT_EQ(sound().WordGapLen, 0);
  EXPECT_EQ(sound().Frequency, 800);
  showMainWindow();
  EXPECT_EQ(sound().DahLen, 3600);
}

} // namespace
} // namespace lerno::test
