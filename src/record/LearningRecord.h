#pragma once
// The learning record as the practice modes use it: one session log, one way in for the
// answers of every mode (drill, Daily Practice, copy), which writes each answer and moves the
// live memory model with it, and the memory itself, replayed from the record on a thread of
// its own so that no window waits for a big record. Written on the record's own thread
// (RecordWriter); read through a connection of the window's thread.
#include "record/MemoryCache.h"
#include "record/RecordWriter.h"

#include <QObject>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <thread>

namespace lerno::record {

class LearningRecord : public QObject {
  Q_OBJECT
public:
  explicit LearningRecord(QString path = QString::fromLatin1(RecordFileName), QObject* parent = nullptr);
  ~LearningRecord() override;

  // The session log. A new session; none when the record cannot be written.
  std::optional<std::int64_t> beginSession(const SessionRecord& session);
  void endSession(std::int64_t id, std::int64_t endedMs, const QString& charsAtEnd, int rating);

  // The one way in for answers of every mode: each is written and moves the memory model.
  void recordAnswer(const AnswerRecord& answer);
  // A copied item with the answers it gives, written in one transaction.
  void recordCopy(const CopyRecord& copy, std::span<const AnswerRecord> answers);
  // A word of sending practice: judged by its keying, it reviews no memory.
  void recordSending(const SendingRecord& sending);
  // A new typing latency: every answer is graded anew from the next use of the memories.
  void addCalibration(const CalibrationRecord& calibration);

  // The record for reading, opened on first use, with every answer so far written;
  // nullptr when it cannot be read.
  RecordStore* reader();
  // Waits until every answer handed over so far is in the file.
  void finishWrites();

  // Starts replaying the memory on a thread of its own, unless it is loaded or loading;
  // memoryLoaded() is emitted on this object's thread when it is ready (or could not be read).
  void loadMemory();
  bool memoryReady() const { return memory_.loaded() || memoryUnreadable_; }
  // Every character's memory after every answer so far; waits for the replay when it is not
  // ready yet. Empty when the record cannot be read.
  const std::vector<review::CharacterMemory>& memories();
  const review::ReplaySettings& replaySettings();

  // Where the record's warnings go (a box by default). The practice windows' host sends them
  // to the running practice's status line and shows the box after the run.
  std::function<void(const QString&)> warn;
  // UTC milliseconds; tests set their own.
  std::function<std::int64_t()> wallClock;
  QString path() const { return path_; }

Q_SIGNALS:
  void memoryLoaded();

private:
  struct Loaded; // what the replay thread hands over
  bool startWriting();
  void report(const QString& message);
  void writeFailed(Failure failure, const QString& detail);
  // A store mended a damaged record; a new file replaces the one the other store has open.
  void recovered(const Recovery& recovery, bool byWriter);
  // Lays the replay's result, once it is there, under the answers recorded meanwhile.
  void takeReplayed();
  void joinReplay();
  // The practice whose session is open, as the failure message names it.
  QString runningPractice() const;

  QString path_;
  std::unique_ptr<RecordWriter> writer_;
  std::unique_ptr<RecordStore> reader_;
  bool unusable_ = false; // no more writing this run
  std::vector<std::pair<std::int64_t, QString>> openSessions_; // id, source; latest last
  QString lastBegun_;                                          // the source of the latest session begun
  LiveMemory memory_;
  bool memoryUnreadable_ = false; // tried once this run
  std::thread replay_;
  int replayGeneration_ = 0;       // a replay started before a new calibration is not used
  bool replaying_ = false;
  std::vector<AnswerRecord> answeredWhileReplaying_; // applied on top of the replay
  std::mutex replayedMutex_;
  std::unique_ptr<Loaded> replayed_; // the replay thread's result, until taken
};

} // namespace lerno::record
