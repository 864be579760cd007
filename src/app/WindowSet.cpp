#include "app/WindowSet.h"

#include "app/AppIcon.h"
#include "app/MainWindowHost.h"
#include "app/TesterNew.h"
#include "platform/Accessibility.h"
#include "platform/Dialogs.h"
#include "drill/DrillRecorder.h"
#include "side/About.h"
#include "side/Notepad.h"
#include "sound/SoundUnit.h"

#include <QApplication>
#include <QPointer>
#include <memory>

TfrmTester* frmTester = nullptr;
TfrmNotepad* frmNotepad = nullptr;
TfrmAbout* frmAbout = nullptr;
TfrmSoundUnit* frmSoundUnit = nullptr;

static void initResources() { Q_INIT_RESOURCE(app); }

namespace {
std::unique_ptr<lerno::MainWindowHost> host;
}

lerno::PracticeHost* WindowSetHost() { return host.get(); }

void CreateWindowSet() {
  initResources();
  // Every window, the side windows too, shows it in its title bar and the task bar.
  QApplication::setWindowIcon(lerno::AppIcon());
  lerno::InstallAccessibleValues();
  // Each global is set before the window's creation handler runs, so a handler may use it.
  // The engine exists before any practice is installed; its output opens last, as designed.
  frmSoundUnit = new TfrmSoundUnit;
  frmTester = new TfrmTester;
  lerno::setDialogParent(frmTester);
  frmTester->LearningRecord = lerno::record::installLearningRecord(*frmTester);
  host = std::make_unique<lerno::MainWindowHost>(*frmTester, *frmSoundUnit, frmTester->LearningRecord->record());
  frmTester->LearningRecord->warnElsewhere = [](const QString& text) { host->notices().notify(text); };
  // The output's faults and waits go to the running practice's status line.
  frmSoundUnit->onNotice = [](const QString& text) { host->notices().notify(text); };
  frmSoundUnit->onNews = [](const QString& text) { host->notices().say(text); };
  lerno::InstallPracticeModes(*host);
  frmTester->FormCreate();
  frmNotepad = new TfrmNotepad(frmTester);
  frmAbout = new TfrmAbout(frmTester);
  frmSoundUnit->FormCreate();
}

void DestroyWindowSet() {
  // The main window's other windows may play through the sound engine: each is told to close
  // (a session running in one ends as its Stop would end it) and goes before the engine.
  if (frmTester) {
    QList<QPointer<QWidget>> windows; // one may take another with it
    for (QWidget* child : frmTester->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
      if (child->isWindow() && child != frmNotepad && child != frmAbout)
        windows.append(child);
    for (const QPointer<QWidget>& window : windows)
      if (window) {
        window->close();
        delete window;
      }
  }
  if (frmSoundUnit)
    frmSoundUnit->FormDestroy();
  delete frmSoundUnit;
  frmSoundUnit = nullptr;
  delete frmTester; // owns the notepad and the about box
  frmTester = nullptr;
  frmNotepad = nullptr;
  frmAbout = nullptr;
  host.reset();
}
