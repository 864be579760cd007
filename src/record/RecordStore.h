#pragma once
// The learning record's SQLite file: the only code that speaks SQL. Every value reaches a
// statement as a bound parameter. Each answer is its own short transaction in a WAL journal,
// written through to the disk, so a crash loses at most the answer being written, and two
// copies of the program can write to one file at once.
#include "record/AnswerRecord.h"
#include "record/RecordStats.h"

#include <functional>
#include <span>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace lerno::record {

inline constexpr const char* RecordFileName = "lerno-record.sqlite";
inline constexpr int SchemaVersion = 1;

enum class Failure { None, Locked, ReadOnly, Full, Corrupt, TooNew, Other };

// The one message the learner sees when the record cannot be used, and what happens next.
// setAsideAs: where a damaged file was kept; reopened: a fresh record took its place.
QString failureMessage(Failure failure, const QString& fileName, const QString& setAsideAs, bool reopened,
                       const QString& detail);
// SQLite's result code in the terms of the message above.
Failure failureOfCode(int sqliteCode);

class RecordStore {
public:
  enum class Access { ReadWrite, ReadOnly };
  explicit RecordStore(QString path, Access access = Access::ReadWrite);
  ~RecordStore();
  RecordStore(const RecordStore&) = delete;
  RecordStore& operator=(const RecordStore&) = delete;

  // Opens or creates the file and brings its tables to the current version. A damaged file
  // is renamed beside itself (setAsideAs) and a fresh one created in its place.
  bool open();
  bool isOpen() const { return db_ != nullptr; }
  Failure failure() const { return failure_; }
  QString failureDetail() const { return detail_; }
  QString setAsideAs() const { return setAsideAs_; }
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
  // Every answer in the order it was made.
  bool forEachAnswer(const std::function<void(const AnswerRecord&)>& visit);

private:
  bool openFile();
  bool migrate();
  void close();
  void setAside();
  bool fail(int code);
  bool exec(const char* sql);
  sqlite3_stmt* prepared(const char* sql);
  bool insertAnswer(const AnswerRecord& answer);
  // Steps a query through its rows and leaves it ready for the next use.
  bool eachRow(sqlite3_stmt* statement, const std::function<void(sqlite3_stmt*)>& visit);
  std::vector<AnswerRecord> answers(sqlite3_stmt* statement);

  QString path_;
  Access access_;
  sqlite3* db_ = nullptr;
  std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
  Failure failure_ = Failure::None;
  QString detail_;
  QString setAsideAs_;
};

} // namespace lerno::record
