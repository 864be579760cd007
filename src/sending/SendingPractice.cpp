#include "sending/SendingPractice.h"

#include "app/KeepOnScreen.h"
#include "app/PracticeMenu.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "record/DrillRecorder.h"
#include "record/RecordQueries.h"
#include "sending/KeyBindings.h"
#include "sending/SendingPracticeWindow.h"
#include "sending/SendingRecorder.h"
#include "sending/Sidetone.h"
#include "sound/SoundUnit.h"
#include "timing/ListeningControls.h"

#include <QAction>
#include <QMenu>

namespace lerno {

namespace {

KeyingSource& installedSource() {
  static KeyingSource source;
  return source;
}

KeyingSource keyingSource() {
  if (installedSource().start)
    return installedSource();
  // The sound engine's sidetone; at the end of the program the engine goes first.
  return {[]() -> KeyingOutput& { return frmSoundUnit->startKeying(); },
          [] {
            if (frmSoundUnit)
              frmSoundUnit->stopKeying();
          }};
}

// The character speed the main window is set to, or the keyer's usual start when its box
// holds no whole number.
int characterSpeedOf(const TfrmTester& tester) {
  try {
    return StrToInt(ListeningSettingsOf(tester).charSpeedText);
  } catch (const AppError&) {
    return 12;
  }
}

} // namespace

void setKeyingSource(KeyingSource source) {
  installedSource() = std::move(source);
}

SendingPracticeWindow& showSendingPractice(TfrmTester& tester) {
  auto* window = tester.findChild<SendingPracticeWindow*>(QStringLiteral("SendingPracticeWindow"));
  if (!window) {
    window = new SendingPracticeWindow(SendingFileName, &tester);
    const KeyingSource source = keyingSource();
    window->startKeying = source.start;
    window->stopKeying = source.stop;
    window->characterSpeed = [&tester] { return characterSpeedOf(tester); };
    window->weakCharacters = [&tester]() -> std::optional<QString> {
      record::RecordStore* store = tester.LearningRecord->record().reader();
      return store ? record::weakCharacterText(*store, RandomDraw) : std::nullopt;
    };
    window->weakWeights = [&tester] {
      record::RecordStore* store = tester.LearningRecord->record().reader();
      return store ? record::weakCharacterWeights(*store) : EvenCharacterWeights();
    };
    record::LearningRecord* record = &tester.LearningRecord->record();
    window->log = std::make_unique<SendingRecorder>([record] { return record; },
                                                    [record] { return record->wallClock(); });
  }
  ShowNearMainWindow(window);
  return *window;
}

void installSendingPractice(TfrmTester& tester) {
  QAction* action = PracticeMenu(tester).addAction(QStringLiteral("&Sending Practice…"));
  action->setObjectName(QStringLiteral("SendingPracticeMenuItem"));
  QObject::connect(action, &QAction::triggered, &tester,
                   [&tester] { guarded([&tester] { showSendingPractice(tester); }); });
}

} // namespace lerno
