#pragma once
// What a practice mode may use of the program around it. The practice windows (daily, copy,
// sending practice), the export dialog and the side windows that go beyond the main window
// take a host when they are made and reach the main window, the sound engine and the learning
// record only through it: none of them includes src/app or reads a global window pointer.
// The main window's side implements it once (src/app/MainWindowHost).
//
// Adding a practice mode: its window takes a PracticeHost&, an install function adds its menu
// line with AddPracticeWindow (PracticeWindows.h), and that function gets one line in the
// window set's list (src/app/PracticeModes.cpp).
#include "platform/ScreenFit.h"
#include "timing/ListeningSettings.h"

#include <QString>
#include <functional>
#include <memory>

class QAction;
class QMenu;
class QObject;
class QWidget;
class TfrmSoundUnit;

namespace lerno {

class NonBlockingPlayer;
class PracticeNotices;
namespace record {
class LearningRecord;
}

class PracticeHost {
public:
  virtual ~PracticeHost() = default;

  // ---- Listening ----
  // What the learner has set for listening now: speeds, F compression, pitch, tone shape and
  // band conditions, read from the main window's controls in one place.
  virtual ListeningSettings listening() const = 0;
  // The character order of the learning method in use, most common first, and the method's
  // name as the record keeps it ("Varden" or "Koch").
  virtual QString characterOrder() const = 0;
  virtual QString methodName() const = 0;
  // The character order of a method by the name the record keeps ("Varden" or "Koch"), for a
  // mode that follows its own choice rather than the main window's.
  virtual QString characterOrderOf(const QString& methodName) const = 0;
  // The text in the main window's text box, line by line, as "Send Text" reads it.
  virtual QStringList textLines() const = 0;

  // ---- Sound ----
  // The one sound engine. It outlives every practice window.
  virtual TfrmSoundUnit& sound() = 0;
  // A player that queues characters on the engine's output without blocking the window.
  std::unique_ptr<NonBlockingPlayer> makePlayer(QObject* parent = nullptr);
  // A practice window's run begins: the band's own sounds come in (as
  // TfrmSoundUnit::practiceStarted says) and faults and warnings go to `statusLine`, shown in a
  // box after endPractice (PracticeNotices). Each begin needs its end.
  void beginPractice(const QString& name, std::function<void(const QString&)> statusLine);
  void endPractice(const QString& name);

  // ---- Learning record ----
  // The one record service: sessions, answers of every mode, the memory model.
  virtual record::LearningRecord& record() = 0;

  // ---- Windows ----
  // The main window: the parent of every practice window and what they open beside.
  virtual QWidget& mainWindow() = 0;
  // Shows a non-modal window of the program near the main window (placed when it opens, only
  // raised when it is open already).
  virtual void showWindow(QWidget& window, Placement placement = Placement::Beside) = 0;
  // The main window's "Practice" menu, for a mode's menu lines.
  virtual QMenu& practiceMenu() = 0;
  // The main window's "Advanced" menu.
  virtual QMenu& advancedMenu() = 0;
  // A line of the main window's menu bar itself, before "Help"; `caption` is its text and
  // `objectName` its object name.
  virtual QAction& addMenuBarLine(const QString& caption, const char* objectName) = 0;
  // The main window's status line.
  virtual void setStatus(const QString& text) = 0;
  // The program is closing: a run ends after its current character, no box is shown.
  virtual bool closing() const = 0;
  // Where faults and warnings go: the running practice's status line, otherwise a box.
  virtual PracticeNotices& notices() = 0;
};

} // namespace lerno
