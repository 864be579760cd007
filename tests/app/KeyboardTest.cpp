#include "support/AppFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace lerno::test {
namespace {

class Keyboard : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    QApplication::setActiveWindow(&tester());
  }

  // A key as the platform delivers it: to the control with the focus, else to the window.
  void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &tester(), key, modifiers);
  }

  QPushButton* button(const char* name) { return tester().findChild<QPushButton*>(QLatin1String(name)); }
  static bool buttonHasFocus() { return qobject_cast<QAbstractButton*>(QApplication::focusWidget()) != nullptr; }
};

TEST_F(Keyboard, ShortcutsPressTheirButtonsShowInTooltipsAndAreNeverAnswers) {
  struct Row {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* button;
    const char* tooltipShows;
  };
  // In this order a drill is started, answered around and stopped, and then the text keys work
  // on an empty box. Esc acts only during a text run, where the sender's tests press it.
  const Row rows[] = {
      {Qt::Key_F5, Qt::NoModifier, "LernoButton", "(F5)"},
      {Qt::Key_F5, Qt::NoModifier, "LernoSendButton", "(F5)"},
      {Qt::Key_P, Qt::ControlModifier, "btnPause", "(Ctrl+P)"},
      {Qt::Key_P, Qt::ControlModifier, "btnPause", "(Ctrl+P)"},
      {Qt::Key_F5, Qt::ShiftModifier, "LernoStopButton", "(Shift+F5)"},
      {Qt::Key_Return, Qt::ControlModifier, "btnSendText", "(Ctrl+Return)"},
      {Qt::Key_Enter, Qt::ControlModifier, "btnSendText", "(Ctrl+Return)"},
      {Qt::Key_O, Qt::ControlModifier, "btnLoadFile", "(Ctrl+O)"},
      {Qt::Key_L, Qt::ControlModifier, "btnLoadText", "(Ctrl+L)"},
  };
  EXPECT_TRUE(button("btnAbort_Show")->toolTip().endsWith(QLatin1String("(Esc)")));
  for (const Row& row : rows) {
    if (row.key == Qt::Key_Return)
      tester().Memo1->clear(); // the rating the stop left
    SCOPED_TRACE(row.button);
    QPushButton* b = button(row.button);
    EXPECT_TRUE(b->toolTip().endsWith(QLatin1String(row.tooltipShows))) << b->toolTip().toStdString();
    QSignalSpy clicks(b, &QPushButton::clicked);
    tester().LastKey = 0;
    press(row.key, row.modifiers);
    EXPECT_EQ(clicks.size(), 1);
    EXPECT_EQ(tester().LastKey, 0) << "a shortcut reached the drill as an answer";
  }

  // A button that is hidden or disabled is not pressed: Escape during a drill does nothing.
  press(Qt::Key_F5);
  QSignalSpy aborts(button("btnAbort_Show"), &QPushButton::clicked);
  press(Qt::Key_Escape);
  EXPECT_EQ(aborts.size(), 0);
  EXPECT_TRUE(tester().DrillActive);
}

TEST_F(Keyboard, CtrlReturnSendsTheTextBeingTypedWithoutAddingALine) {
  TfrmTester& w = tester();
  w.Memo1->setFocus();
  QTest::keyClicks(w.Memo1, QStringLiteral("ee"));
  QSignalSpy sends(w.btnSendText, &QPushButton::clicked);
  press(Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(sends.size(), 1);
  EXPECT_EQ(w.Memo1->toPlainText(), QStringLiteral("ee"));
  EXPECT_FALSE(w.Sending) << "the run has ended";
}

TEST_F(Keyboard, AnswerKeysNeverPressAButtonDuringADrill) {
  TfrmTester& w = tester();
  press(Qt::Key_F5); // Start Lerno
  // The learner tabs to "Start Sending" and presses it with Space, which disables it.
  w.LernoSendButton->setFocus();
  press(Qt::Key_Space);
  ASSERT_TRUE(w.DrillSending);
  EXPECT_FALSE(buttonHasFocus()) << "the focus went on to a button: "
                                 << QApplication::focusWidget()->objectName().toStdString();

  // Space and Return are answers: judged, and the drill goes on.
  for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Space}) {
    press(key);
    EXPECT_TRUE(w.DrillActive);
  }
  EXPECT_EQ(w.LastKey, ' ');

  // A button the learner tabs or clicks to keeps no focus, and Space on it is still an answer.
  w.LernoStopButton->setFocus();
  EXPECT_FALSE(buttonHasFocus());
  QTest::keyClick(w.LernoStopButton, Qt::Key_Space);
  EXPECT_TRUE(w.DrillActive);

  // Once the drill has stopped, Space presses buttons again.
  press(Qt::Key_F5, Qt::ShiftModifier);
  ASSERT_FALSE(w.DrillActive);
  w.LernoButton->setFocus();
  press(Qt::Key_Space);
  EXPECT_TRUE(w.DrillActive);
}

TEST_F(Keyboard, TabWalksTheWindowRowByRow) {
  tester().btnLoadFile->setFocus();
  QStringList walked;
  for (int i = 0; i < 40 && (walked.isEmpty() || QApplication::focusWidget() != tester().btnLoadFile); ++i) {
    walked << QApplication::focusWidget()->objectName();
    press(Qt::Key_Tab);
  }
  const QStringList expected = {
      "btnLoadFile", "btnLoadText", "edTextNumber", "btnSendText", "btnPause", "btnAbort_Show", "btnFont",
      "cbQuickscreen", "cbShowText", "Memo1", "Memo2", "LernoButton", "rgLernoMethodItem0", "CSpeedScrollbar",
      "btnSynchonise", "SpeedScrollBar", "FreqScrollbar"};
  EXPECT_EQ(walked, expected);
}

TEST_F(Keyboard, TheSpeedAndPitchBarsShowWhenTheyHaveTheFocus) {
  TfrmTester& w = tester();
  for (QScrollBar* bar : {w.CSpeedScrollbar, w.SpeedScrollBar, w.FreqScrollbar}) {
    SCOPED_TRACE(bar->objectName().toStdString());
    w.btnSynchonise->setFocus(Qt::TabFocusReason);
    const QImage unfocused = bar->grab().toImage();
    bar->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(bar->hasFocus());
    const QImage focused = bar->grab().toImage();
    EXPECT_NE(focused, unfocused);
    // The mark goes with the focus.
    w.btnSynchonise->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(bar->grab().toImage(), unfocused);
  }
}

TEST_F(Keyboard, EveryMenuItemHasItsOwnAccessKey) {
  const auto check = [](const QList<QAction*>& items, const QString& menu) {
    QString keys;
    for (const QAction* item : items) {
      const QString caption = item->text();
      const qsizetype amp = caption.indexOf(u'&');
      ASSERT_GE(amp, 0) << caption.toStdString() << " has no access key";
      const QChar key = caption.at(amp + 1).toLower();
      EXPECT_FALSE(keys.contains(key)) << caption.toStdString() << " shares its key in " << menu.toStdString();
      keys += key;
    }
  };
  const QList<QAction*> top = tester().menuBar()->actions();
  check(top, QStringLiteral("the menu bar"));
  // The Practice menu is on the bar with the lines each practice window adds to it.
  const auto* practice = tester().menuBar()->findChild<QMenu*>(QStringLiteral("PracticeMenu"));
  ASSERT_TRUE(practice && top.contains(practice->menuAction()));
  EXPECT_GE(practice->actions().size(), 5);
  for (const QAction* item : top)
    if (item->menu())
      check(item->menu()->actions(), item->text());
}

} // namespace
} // namespace lerno::test
