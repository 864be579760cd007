/*
 * Answers the practice modes' questions about the main window by reading its controls and fields
 * or passing to shared helpers, so the modes never reach into the window themselves. It holds only
 * references to the window, the sound engine and the learning record, so all three must outlive
 * it; only the notices object is its own.
 */
#include "app/MainWindowHost.h"

#include "app/KeepOnScreen.h"
#include "app/PracticeMenu.h"
#include "app/TesterNew.h"
#include "side/TextBox.h"
#include "timing/ListeningControls.h"

#include <QAction>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollBar>

namespace lerno {

MainWindowHost::MainWindowHost(TfrmTester& tester, TfrmSoundUnit& sound, record::LearningRecord& record)
    : tester_(tester), sound_(sound), record_(record) {}

ListeningSettings MainWindowHost::listening() const {
  return ListeningSettingsOf(tester_);
}

QString MainWindowHost::characterOrder() const {
  // The method chosen now, as methodName says, even before a drill has taken it up.
  return characterOrderOf(methodName());
}

QString MainWindowHost::characterOrderOf(const QString& methodName) const {
  // Any name other than "Koch", "Varden" and an empty name included, gives the Varden order.
  return methodName == QLatin1String("Koch") ? tester_.KochOrder : tester_.VardenOrder;
}

QString MainWindowHost::methodName() const {
  // Checked id 0 is the Varden radio button; any other id, -1 with none checked included, reads as
  // Koch.
  return tester_.LernoMethodIndex() == 0 ? QStringLiteral("Varden") : QStringLiteral("Koch");
}

QStringList MainWindowHost::textLines() const {
  return BoxLines(tester_.Memo1);
}

QWidget& MainWindowHost::mainWindow() {
  return tester_;
}

void MainWindowHost::showWindow(QWidget& window, Placement placement) {
  ShowNearMainWindow(&window, placement);
}

QMenu& MainWindowHost::practiceMenu() {
  return PracticeMenu(tester_);
}

QMenu& MainWindowHost::advancedMenu() {
  return *tester_.MenuItem1;
}

QAction& MainWindowHost::addMenuBarLine(const QString& caption, const char* objectName) {
  auto* action = new QAction(caption, &tester_);
  action->setObjectName(QLatin1String(objectName));
  // Inserted before the Help menu's action, so each new line lands just ahead of Help; the window
  // owns the action.
  tester_.menuBar()->insertAction(tester_.MenuItem4->menuAction(), action);
  return *action;
}

void MainWindowHost::setStatus(const QString& text) {
  tester_.SetStatusText(text);
}

bool MainWindowHost::closing() const {
  return tester_.ClosingDown;
}

} // namespace lerno
