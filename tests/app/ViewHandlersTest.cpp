/*
 * Drives the main window's handlers through their widgets and menu actions and checks what the
 * learner would see: check boxes and toggle items showing or hiding controls and flipping flags,
 * and check marks refreshed when the menu is about to open. It also covers the font dialog acting
 * on one box, closing and picture clicks ending a run, key preview, a lengthened window moved back
 * onto the screen, and the error guard. The fixture's dialogs object supplies the font dialog's
 * answer and records shown errors.
 */
#include "support/AppFixture.h"

#include "app/ClickableImage.h"
#include "platform/Errors.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTest>

namespace lerno::test {
namespace {

class ViewHandlers : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }
};

TEST_F(ViewHandlers, CheckBoxesShowAndHideTheirBoxes) {
  TfrmTester& w = tester();
  w.cbShowText->click();
  EXPECT_FALSE(w.Memo1->isVisible());
  w.cbShowText->click();
  EXPECT_TRUE(w.Memo1->isVisible());
  w.cbQuickscreen->click();
  EXPECT_FALSE(w.Memo2->isVisible());
  w.cbQuickscreen->click();
  EXPECT_TRUE(w.Memo2->isVisible());
}

TEST_F(ViewHandlers, TogglesFlipTheirGroupsAndFlags) {
  TfrmTester& w = tester();
  // Each toggle is triggered twice, so the second trigger must undo the first.
  w.MenuItem11->trigger(); // Toggle Tone
  for (QWidget* c : {static_cast<QWidget*>(w.SpinEdit2), static_cast<QWidget*>(w.Label16),
                     static_cast<QWidget*>(w.SpinEdit3), static_cast<QWidget*>(w.Label17),
                     static_cast<QWidget*>(w.CheckBox3)})
    EXPECT_TRUE(c->isVisible()) << c->objectName().toStdString();
  w.MenuItem11->trigger();
  EXPECT_FALSE(w.SpinEdit2->isVisible());
  EXPECT_FALSE(w.CheckBox3->isVisible());

  w.MenuItem8->trigger(); // Toggle Progress
  EXPECT_TRUE(w.edit2->isVisible());
  EXPECT_TRUE(w.Label12->isVisible());
  w.MenuItem8->trigger();
  EXPECT_FALSE(w.edit2->isVisible());

  w.MenuItem12->trigger();
  w.MenuItem15->trigger();
  EXPECT_TRUE(w.ShowUppercase);
  EXPECT_TRUE(w.ShowTime);
  w.MenuItem12->trigger();
  EXPECT_FALSE(w.ShowUppercase);
}

TEST_F(ViewHandlers, ToggleItemsShowTheirStateWithACheckMark) {
  TfrmTester& w = tester();
  // Emitting aboutToShow runs whatever refreshes the check marks when the menu opens, so the marks
  // are read only after it.
  const auto openMenu = [&] { Q_EMIT w.MenuItem1->aboutToShow(); };
  for (QAction* item : {w.MenuItem8, w.MenuItem11, w.MenuItem12, w.MenuItem15}) {
    SCOPED_TRACE(item->text().toStdString());
    openMenu();
    EXPECT_TRUE(item->isCheckable());
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    openMenu();
    EXPECT_TRUE(item->isChecked());
  }
  // A drill start hides the progress line itself: the mark follows.
  w.LernoButton->click();
  openMenu();
  EXPECT_FALSE(w.edit2->isVisibleTo(&w));
  EXPECT_FALSE(w.MenuItem8->isChecked());
  EXPECT_TRUE(w.MenuItem12->isChecked());
}

TEST_F(ViewHandlers, FontChangesOnlyTheTextBoxAndOnlyWhenConfirmed) {
  TfrmTester& w = tester();
  const QFont before = w.Memo1->font();
  const QFont memo2Before = w.Memo2->font();
  w.btnFont->click(); // cancelled
  EXPECT_EQ(w.Memo1->font(), before);
  QFont big = before;
  big.setPointSize(before.pointSize() + 9);
  // Setting fontToChoose makes the next font dialog confirm with that font, nine points larger so
  // the change is plain.
  dialogs.fontToChoose = big;
  w.btnFont->click();
  EXPECT_EQ(w.Memo1->font().pointSize(), big.pointSize());
  EXPECT_EQ(w.Memo2->font(), memo2Before);
}

TEST_F(ViewHandlers, PictureClickClosesTheWindowAndEndsAPause) {
  EXPECT_EQ(tester().Image1->toolTip(), QStringLiteral("Exit"));
  // Image1Click is called directly rather than through a mouse event.
  tester().Paused = true;
  tester().Image1Click();
  EXPECT_FALSE(tester().Paused);
  EXPECT_FALSE(tester().isVisible());
}

TEST_F(ViewHandlers, ClosingDuringARunEndsIt) {
  // A close during a paused run must still be accepted, clear both flags and set ClosingDown.
  tester().Sending = true;
  tester().Paused = true;
  EXPECT_TRUE(tester().close());
  EXPECT_FALSE(tester().Sending);
  EXPECT_FALSE(tester().Paused);
  EXPECT_TRUE(tester().ClosingDown);
}

TEST_F(ViewHandlers, TypedKeysReachTheWindowOnceAndStillReachTheBox) {
  // A key typed into a box is previewed by the window exactly once and then typed.
  TfrmTester& w = tester();
  // A drill is set up by hand, with a one-character order and LastKey zeroed, so the window's key
  // preview has a drill to act on and its record of '7' shows that it ran.
  w.DrillActive = true;
  w.CharOrder = QStringLiteral("q");
  w.CurrentChar = 1;
  w.LastKey = 0;
  // The window is made active so that typed keys reach it and its focused box.
  QApplication::setActiveWindow(&w);
  w.edTextNumber->setFocus();
  w.edTextNumber->clear();
  QTest::keyClicks(w.edTextNumber, QStringLiteral("7"));
  EXPECT_EQ(w.LastKey, '7');
  EXPECT_EQ(w.edTextNumber->text(), QStringLiteral("7"));
}

TEST_F(ViewHandlers, TheWindowLengthenedForTheChartMovesUpOntoTheScreen) {
  TfrmTester& w = tester();
  const QRect screen = w.screen()->availableGeometry();
  // The window is placed 20 pixels above the bottom of the available area, so lengthening it would
  // run past the bottom edge.
  w.move(screen.left() + 10, screen.bottom() - w.frameGeometry().height() - 20);
  w.LernoButton->click(); // shows the chart panel
  const QRect frame = w.frameGeometry();
  EXPECT_EQ(frame.left(), screen.left() + 10);
  // When the lengthened window fits, it is moved up until its bottom sits on the screen's bottom
  // edge, and its left edge stays where it was.
  if (frame.height() <= screen.height())
    EXPECT_EQ(frame.bottom(), screen.bottom());
  else // the offscreen test screen is smaller than the window: its top edge stays in reach
    EXPECT_EQ(frame.top(), screen.top());
}

TEST_F(ViewHandlers, ErrorGuardShowsTheMessageAndGoesOn) {
  bool after = false;
  // raise throws inside the first guarded call; the guard reports the message through the dialogs
  // and returns, so the next guarded call still runs.
  guarded([] { raise(QStringLiteral("\"x\" is an invalid integer")); });
  guarded([&] { after = true; });
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("\"x\" is an invalid integer")});
  EXPECT_TRUE(after);
}

} // namespace
} // namespace lerno::test
