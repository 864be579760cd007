/*
 * Builds the sending practice window and wires it to the program's host. makeSendingPractice hands
 * the window its callbacks: keying through the sound engine or an installed source, the speed from
 * the main window, and players and rendered patterns from the sound engine. It also supplies weak
 * characters from the learning record and a recorder. installSendingPractice adds a menu item that
 * calls it.
 */
#include "sending/SendingPractice.h"

#include "platform/Convert.h"
#include "platform/Errors.h"
#include "practice/PracticeHost.h"
#include "practice/PracticeNotices.h"
#include "practice/PracticeWindows.h"
#include "record/LearningRecord.h"
#include "record/RecordQueries.h"
#include "sending/KeyBindings.h"
#include "sending/SendingPracticeWindow.h"
#include "sending/SendingRecorder.h"
#include "sending/Sidetone.h"
#include "sound/NonBlockingPlayer.h"
#include "sound/SoundUnit.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace lerno {

namespace {

const QString PracticeName = QStringLiteral("sending practice");
const QString ListenName = QStringLiteral("listening to the target");

KeyingSource& installedSource() {
  // This function-local static stays empty until setKeyingSource fills it.
  static KeyingSource source;
  return source;
}

KeyingSource keyingSource(PracticeHost& host, QWidget& window) {
  // An installed source with a start replaces the sound engine's sidetone for every window made
  // afterwards.
  if (installedSource().start)
    return installedSource();
  // The sound engine's sidetone; the engine outlives the window. A fault of the output while
  // the keys are listened to is said in the window's status line.
  const auto status = [&window](const QString& text) {
    // The label is looked up by object name for each message; if the window has none, the message
    // is dropped.
    if (auto* line = window.findChild<QLabel*>(QStringLiteral("SendingStatus")))
      line->setText(text);
  };
  return {[&host, status]() -> KeyingOutput& {
            // The notice goes out before the sidetone starts, and stop reverses that order.
            host.notices().practiceStarted(PracticeName, status);
            return host.sound().startKeying();
          },
          [&host] {
            host.sound().stopKeying();
            host.notices().practiceStopped(PracticeName);
          }};
}

// The character speed the main window is set to, or the keyer's usual start when its box
// holds no whole number.
int characterSpeedOf(const PracticeHost& host) {
  try {
    return StrToInt(host.listening().charSpeedText);
  } catch (const AppError&) {
    return 12;
  }
}

} // namespace

void setKeyingSource(KeyingSource source) {
  installedSource() = std::move(source);
}

SendingPracticeWindow* makeSendingPractice(PracticeHost& host) {
  auto* window = new SendingPracticeWindow(SendingFileName, &host.mainWindow());
  const KeyingSource source = keyingSource(host, *window);
  window->startKeying = source.start;
  window->stopKeying = source.stop;
  window->characterSpeed = [&host] { return characterSpeedOf(host); };
  window->makePlayer = [&host] {
    std::unique_ptr<NonBlockingPlayer> player = host.makePlayer();
    // Each player is labelled with the practice's name.
    player->setPracticeName(PracticeName);
    return player;
  };
  window->renderPattern = [&host](std::string_view pattern, const SpeedResult& lengths) {
    return host.sound().renderPattern(pattern, lengths);
  };
  window->bandWhileListening = [&host](bool on) {
    on ? host.sound().practiceStarted(ListenName) : host.sound().practiceStopped(ListenName);
  };
  record::LearningRecord& record = host.record();
  window->weakCharacters = [&record]() -> std::optional<QString> {
    record::RecordStore* store = record.reader();
    // Without a readable store, no weak text is offered and the weights fall back to even ones.
    return store ? record::weakCharacterText(*store, RandomDraw) : std::nullopt;
  };
  window->weakWeights = [&record] {
    record::RecordStore* store = record.reader();
    return store ? record::weakCharacterWeights(*store) : EvenCharacterWeights();
  };
  // The recorder gets the record and its clock through callbacks, so it reads them when it writes
  // rather than when it is made.
  window->log = std::make_unique<SendingRecorder>([&record] { return &record; },
                                                  [&record] { return record.wallClock(); });
  return window;
}

void installSendingPractice(PracticeHost& host) {
  AddPracticeWindow(host, host.practiceMenu(), QStringLiteral("&Sending Practice…"), "SendingPracticeMenuItem",
                    [&host] { return makeSendingPractice(host); });
}

} // namespace lerno
