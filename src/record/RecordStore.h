#pragma once
// The learning record's SQLite file: the only code that speaks SQL. Every value reaches a
// statement as a bound parameter. Each answer is its own short transaction in a WAL journal,
// written through to the disk, so a crash loses at most the answer being written, and two
// copies of the program can write to one file at once.
#include "record/AnswerRecord.h"
#include "record/RecordStats.h"

#include <functional>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lerno::review {
struct ReviewAnswer;
}

namespace lerno::record {

inline constexpr const char* RecordFileName = "lerno-record.sqlite";
inline constexpr int SchemaVersion = 3;

enum class Failure { None, Locked, ReadOnly, Full, Corrupt, TooNew, Other };

// The practice a session's source names, as messages name it ("The drill", "Daily Practice",
// "Copy Practice", "Sending Practice"); "Practice" for none.
QString practiceName(const QString& source);
// The one message the learner sees when the record cannot be used, and what happens next to
// `practice` (as practiceName() gives it).
QString failureMessage(Failure failure, const QString& fileName, const QString& detail,
                       const QString& practice = practiceName(QStringLiteral("drill")));

// What was done about a damaged record: its indexes rebuilt in place, or every row that
// could be read carried into a new record, the damaged file kept beside it.
struct Recovery {
  enum class Kind { Reindexed, Rebuilt };
  Kind kind = Kind::Reindexed;
  QString setAsideAs; // Rebuilt: the damaged file's new name
  // Rebuilt: the rows carried into the new record, sessions by their source, and the copied
  // items and sent words that could not be (on a damaged page, or their session lost).
  std::vector<std::pair<QString, std::int64_t>> sessions; // source, count; in the order met
  std::int64_t answers = 0;
  std::int64_t copies = 0;
  std::int64_t copiesLost = 0;
  std::int64_t sendings = 0;
  std::int64_t sendingsLost = 0;
  std::int64_t sessionCount() const;
};
// The one message that says what happened to a damaged record.
QString recoveryMessage(const QString& fileName, const Recovery& recovery);
// SQLite's result code in the terms of the message above.
Failure failureOfCode(int sqliteCode);

class RecordStore {
public:
  enum class Access { ReadWrite, ReadOnly };
  explicit RecordStore(QString path, Access access = Access::ReadWrite);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Opens or creates the file and brings its tables to the current version. A record that
  // cannot be written is opened for reading only with Access::ReadOnly.
  //
  // Damage found by any call is mended before the call is tried once more: the indexes are
  // rebuilt, or else every readable session and answer is carried into a new file and the
  // damaged one kept beside it. takeRecovery() then tells what was done, once.
  bool open();
  bool isOpen() const { return db_ != nullptr; }
  Failure failure() const { return failure_; }
  QString failureDetail() const { return detail_; }
  std::optional<Recovery> takeRecovery() { return std::exchange(recovery_, std::nullopt); }
  // From now on a recovery is told to the handler as it happens, instead of being kept.
  void setRecoveryHandler(std::function<void(const Recovery&)> handler) { onRecovery_ = std::move(handler); }
  QString path() const { return path_; }

  std::optional<std::int64_t> beginSession(const SessionRecord& session);
  bool endSession(std::int64_t id, std::int64_t endedMs, const QString& charsAtEnd, int rating);
  bool addAnswer(const AnswerRecord& answer);
  // Many answers in one transaction (imports, generated records).
  bool addAnswers(std::span<const AnswerRecord> answers);

  int schemaVersion();
  std::vector<CharacterTotals> characterTotals();
  // One character's latest answers (stray keys left out), newest first.
  std::vector<AnswerRecord> latestAnswers(QChar character, int limit);
  // Every answer from the start of firstDay on, in no particular order.
  std::vector<AnswerRecord> answersFrom(const QString& firstDay);
  // The wrong keys that count: what confusions are made of (only sent and typed are read).
  std::vector<AnswerRecord> mistakes();
  std::vector<SessionRecord> sessionsFrom(const QString& firstDay);
  std::optional<SessionRecord> lastSession();
  // The latest session of one practice mode ("drill", "review", "copy", "sending").
  std::optional<SessionRecord> lastSessionOf(const QString& source);
  // Every answer in the order it was made.
  bool forEachAnswer(const std::function<void(const AnswerRecord&)>& visit);
  // Every answer that counts, in the order it was made, as the memory model reads it: only
  // the columns it needs, for replaying the whole record fast. With `throughId`, only the
  // answers up to that one.
  bool forEachReviewAnswer(const std::function<void(const review::ReviewAnswer&)>& visit,
                           std::optional<std::int64_t> throughId = std::nullopt);
  // The number of the latest answer; 0 before the first.
  std::optional<std::int64_t> lastAnswerId();

  bool addCalibration(const CalibrationRecord& calibration);
  // The calibration made last; none before the first.
  std::optional<CalibrationRecord> latestCalibration();

  bool addCopy(const CopyRecord& copy);
  // Every copied item from the start of firstDay on, in the order they were copied.
  std::vector<CopyRecord> copiesFrom(const QString& firstDay);
  bool addSending(const SendingRecord& sending);
  // Every sent word from the start of firstDay on, in the order they were sent.
  std::vector<SendingRecord> sendingsFrom(const QString& firstDay);

  // The cache of the memory model: rows written over those of the same character and band.
  bool writeCharacterMemory(std::span<const CharacterMemoryRecord> rows);
  // The whole cache replaced by these rows, in one transaction.
  bool replaceCharacterMemory(std::span<const CharacterMemoryRecord> rows);
  // Sorted by character, then band.
  std::vector<CharacterMemoryRecord> characterMemory();

private:
  bool openFile();
  bool migrate();
  void close();
  bool fail(int code);
  // Runs a call, and once more when it found damage that could be mended.
  template <class Call> auto retried(Call call) -> decltype(call());
  void recover();
  bool reindexed();
  bool rebuilt();
  std::optional<std::int64_t> insertSession(const SessionRecord& session, bool keepId);
  bool exec(const char* sql);
  sqlite3_stmt* prepared(const char* sql);
  bool insertAnswer(const AnswerRecord& answer);
  bool insertCalibration(const CalibrationRecord& calibration);
  bool insertCopy(const CopyRecord& copy);
  bool insertSending(const SendingRecord& sending);
  bool writeMemoryRows(std::span<const CharacterMemoryRecord> rows);
  // Runs the writes in one transaction, rolled back when one fails.
  bool inTransaction(const std::function<bool()>& writes);
  // Steps a query through its rows and leaves it ready for the next use.
  bool eachRow(sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& visit);
  // eachRow over `sql` with the first day bound to ?1.
  bool eachRowFrom(const char* sql, const QString& firstDay, const std::function<void(sqlite3_stmt*)>& visit);
  std::vector<AnswerRecord> answers(sqlite3_stmt* statement);

  QString path_;
  Access access_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
  bool immutable_ = false; // read where nothing can write: a read-only mount, say
  Failure failure_ = Failure::None;
  QString detail_;
  std::optional<Recovery> recovery_;
  std::function<void(const Recovery&)> onRecovery_;
  int recoveries_ = 0;
  bool recovering_ = false;
};

// The record opened for the statistics and the weak-characters practice: for reading only
// when it cannot be written.
std::unique_ptr<RecordStore> openForReading(const QString& path);

} // namespace lerno::record
