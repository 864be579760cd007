#pragma once
// The drill's side of the learning record: turns what the drill does (a character played,
// a key judged, an answer timed out, the drill stopped) into session and answer rows.
// Owned by the main window, which reaches it through one call at each of those moments. The
// practice windows write their sessions and answers through it too, so that one writer keeps
// the record and the memory model follows every answer.
#include "record/MemoryCache.h"
#include "record/RecordWriter.h"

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

  // Called by the drill right after a character has sounded; `heardTick` is the clock's tick
  // at which its last tone was heard, which reaction times are measured from.
  void characterPlayed(std::uint32_t heardTick);
  // Called by the drill after it has judged LastKey.
  void keyJudged();
  // Called by the drill when no key came in the answer time.
  void answerTimedOut();
  // After "Stop Lerno": the session's end and the mastery rating shown.
  void drillStopped();

  // The record for reading, opened on first use, with every answer so far written;
  // nullptr when it cannot be read.
  RecordStore* reader();
  // Waits until every answer handed over so far is in the file.
  void finishWrites();
  // The record's writer, opened on first use, for the practice windows to write through;
  // nullptr when the record cannot be written (said once).
  RecordWriter* writer();
  // Advanced > "Practice Weak Characters".
  void practiseWeakCharacters();
  // The "Statistics" menu item.
  void showStatistics();
  StatisticsWindow* statisticsWindow() const;

  // The practice windows write through the same record as the drill.
  // A new session; none when the record cannot be written.
  std::optional<std::int64_t> beginSession(const SessionRecord& session);
  void endSession(std::int64_t id, std::int64_t endedMs, const QString& charsAtEnd, int rating);
  // Writes an answer of any mode and keeps the memory model and its cache current with it.
  void recordAnswer(const AnswerRecord& answer);
  // A new typing latency: every answer is graded anew from the next use of the memories.
  void addCalibration(const CalibrationRecord& calibration);
  // Every character's memory after every answer so far, replayed from the record on first
  // use; empty when the record cannot be read.
  const std::vector<review::CharacterMemory>& memories();
  const review::ReplaySettings& replaySettings();

  // UTC milliseconds; tests set their own.
  std::function<std::int64_t()> wallClock;

private:
  bool startWriting();
  // Says it once: in a box, or in the status line while a drill runs (a box would take the
  // drill's keys) and in a box when it stops.
  void report(const QString& message);
  void writeFailed(Failure failure, const QString& detail);
  // A store mended a damaged record; a new file replaces the one the other store has open.
  void recovered(const Recovery& recovery, bool byWriter);
  void addAnswer(QChar typed, bool correct, bool timedOut, bool stray);
  void loadMemory();
  QString charsInUse() const;
  QString methodName() const;

  TfrmTester& tester_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<RecordStore> reader_;
  bool unusable_ = false; // no more writing this run
  std::optional<std::int64_t> session_;
  bool answerOpen_ = false;      // the character heard has no answer yet
  QString heldMessage_;          // shown when the drill stops
  std::uint32_t heardTick_ = 0;  // milliseconds, the clock's tick
  QPointer<StatisticsWindow> statistics_;
  LiveMemory memory_;
  bool memoryUnreadable_ = false; // tried once this run
};

// Creates the recorder for the main window and adds its menu items.
DrillRecorder* installLearningRecord(TfrmTester& tester);

} // namespace lerno::record
