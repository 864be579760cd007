#pragma once
// The drill's side of the learning record: turns what the drill does (a character played,
// a key judged, an answer timed out, the drill stopped) into session and answer rows.
// Owned by the main window, which reaches it through one call at each of those moments.
#include "record/RecordStore.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class TfrmTester;
class StatisticsWindow;

namespace lerno::record {

class DrillRecorder : public QObject {
  Q_OBJECT
public:
  explicit DrillRecorder(TfrmTester& tester);
  ~DrillRecorder() override;

  // Called by the drill right after a character has sounded.
  void characterPlayed();
  // Called by the drill after it has judged LastKey.
  void keyJudged();
  // Called by the drill when no key came in the answer time.
  void answerTimedOut();
  // After "Stop Lerno": the session's end and the mastery rating shown.
  void drillStopped();

  // The record, opened on first use; nullptr when it cannot be used this run.
  RecordStore* store();
  // Advanced > "Practice Weak Characters".
  void practiseWeakCharacters();
  // The "Statistics" menu item.
  void showStatistics();
  StatisticsWindow* statisticsWindow() const;

  // UTC milliseconds; tests set their own.
  std::function<std::int64_t()> wallClock;

private:
  void reportFailure();
  void addAnswer(QChar typed, bool correct, bool timedOut, bool stray);
  QString charsInUse() const;
  QString methodName() const;

  TfrmTester& tester_;
  std::unique_ptr<RecordStore> store_;
  bool unusable_ = false;
  std::optional<std::int64_t> session_;
  bool answerOpen_ = false;
  std::uint32_t playedTick_ = 0; // milliseconds, the clock's tick
  QPointer<StatisticsWindow> statistics_;
};

// Creates the recorder for the main window and adds its menu items.
DrillRecorder* installLearningRecord(TfrmTester& tester);

} // namespace lerno::record
