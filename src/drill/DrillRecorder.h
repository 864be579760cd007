#pragma once
// The drill's side of the learning record: turns what the drill does (a character played,
// a key judged, an answer timed out, the drill stopped) into its session and answers, written
// through the one learning record every practice writes through. Owned by the main window,
// which reaches it through one call at each of those moments.
#include "record/LearningRecord.h"

#include <QObject>
#include <functional>
#include <memory>

class TfrmTester;

namespace lerno::record {

class DrillRecorder : public QObject {
  Q_OBJECT
public:
  DrillRecorder(TfrmTester& tester, LearningRecord& record);
  ~DrillRecorder() override;

  // Called by the drill right after a character has sounded; `heardTick` is the clock's tick
  // at which its last tone was heard, which reaction times are measured from.
  void characterPlayed(std::uint32_t heardTick);
  // Called by the drill after it has judged LastKey.
  void keyJudged();
  // Called by the drill when no key came in the answer time.
  void answerTimedOut();
  // After "Stop Lerno": the session's end and the mastery rating shown.
  void drillStopped();

  // The record every practice writes through.
  LearningRecord& record() { return record_; }
  // Advanced > "Practice Weak Characters".
  void practiseWeakCharacters();

  // Where the record's warnings go while no drill runs (a box by default): the window set
  // hands them to the running practice's status line.
  std::function<void(const QString&)> warnElsewhere;

private:
  // Says it once: in a box, or in the status line while a drill runs (a box would take the
  // drill's keys) and in a box when it stops.
  void report(const QString& message);
  void addAnswer(QChar typed, bool correct, bool timedOut, bool stray);
  QString charsInUse() const;
  QString methodName() const;

  TfrmTester& tester_;
  LearningRecord& record_;
  std::optional<std::int64_t> session_;
  bool answerOpen_ = false;      // the character heard has no answer yet
  QString heldMessage_;          // shown when the drill stops
  std::uint32_t heardTick_ = 0;  // milliseconds, the clock's tick
};

// Creates the learning record and the drill's recorder for the main window and adds their
// menu items.
DrillRecorder* installLearningRecord(TfrmTester& tester);

} // namespace lerno::record
