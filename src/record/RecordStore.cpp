/*
 * Keeps one SQLite connection to the learning record and writes sessions, answers, copies,
 * sendings, calibrations and memory rows into it. `open` runs `openFile` through `retried`;
 * `openFile` opens the file, checks that it is a database and calls `migrate`. Each public write
 * also runs through `retried` and, for several rows, through `inTransaction`. Every failure goes
 * through `fail`, which stores `failure_` and `detail_` for `failureMessage` to phrase. Prepared
 * statements are cached in `statements_` and live until `close`.
 */
#include "record/RecordRows.h"

#include <QFile>
#include <QUrl>
#include <algorithm>

namespace lerno::record {

using namespace rows;

namespace {
// SQLite waits up to this long for another connection's lock before reporting SQLITE_BUSY.
constexpr int BusyTimeoutMs = 250; // another copy's answer takes well under this
} // namespace

// Extended result codes are enabled at open, so the low byte is masked off to get the primary
// code; SQLITE_BUSY_SNAPSHOT, for example, maps to Locked. Success codes map to None, and any code
// not listed here maps to Other.
Failure failureOfCode(int sqliteCode) {
  switch (sqliteCode & 0xff) {
  case SQLITE_OK:
  case SQLITE_ROW:
  case SQLITE_DONE:
    return Failure::None;
  case SQLITE_BUSY:
  case SQLITE_LOCKED:
    return Failure::Locked;
  case SQLITE_READONLY:
  case SQLITE_PERM:
  case SQLITE_AUTH:
  // The working folder exists, so a file (or its journal) that cannot be created or opened
  // is one the folder's permissions keep out.
  case SQLITE_CANTOPEN:
    return Failure::ReadOnly;
  case SQLITE_FULL:
    return Failure::Full;
  case SQLITE_CORRUPT:
  case SQLITE_NOTADB:
    return Failure::Corrupt;
  default:
    return Failure::Other;
  }
}

// Maps a session's source to the name used in messages; an unknown source gives "Practice".
QString practiceName(const QString& source) {
  static const std::pair<const char*, const char*> names[] = {{"drill", "The drill"},
                                                              {"review", "Daily Practice"},
                                                              {"copy", "Copy Practice"},
                                                              {"sending", "Sending Practice"}};
  for (const auto& [from, name] : names)
    if (source == QLatin1String(from))
      return QLatin1String(name);
  return QStringLiteral("Practice");
}

// Only the Corrupt and Other messages include the SQLite detail.
QString failureMessage(Failure failure, const QString& fileName, const QString& detail, const QString& practice) {
  const QString record = QStringLiteral("The learning record \"%1\"").arg(fileName);
  const QString goesOn =
      QStringLiteral(" %1 goes on without recording answers until Lerno Morse is started again;"
                     " what was recorded before is kept.")
          .arg(practice);
  // Where starting again cannot help, the message does not suggest it.
  const QString goesOnWithout =
      QStringLiteral(" %1 goes on without recording answers; what was recorded before is kept.").arg(practice);
  switch (failure) {
  case Failure::None:
    return QString();
  case Failure::Locked:
    return record + QStringLiteral(" is held by another program.") + goesOn;
  case Failure::ReadOnly:
    return record + QStringLiteral(" cannot be written: the file or its folder is read-only.") + goesOnWithout;
  case Failure::Full:
    return record + QStringLiteral(" cannot be written: the disk is full.") + goesOn;
  case Failure::TooNew:
    return record + QStringLiteral(" was written by a newer version of Lerno Morse.") + goesOnWithout;
  case Failure::Corrupt:
    return record + QStringLiteral(" is damaged and could not be mended (%1).").arg(detail) + goesOn;
  case Failure::Other:
    break;
  }
  return record + QStringLiteral(" cannot be used (%1).").arg(detail) + goesOn;
}

RecordStore::RecordStore(QString path, Access access) : path_(std::move(path)), access_(access) {}

RecordStore::~RecordStore() {
  close();
}

// Finalizing every statement first lets sqlite3_close_v2 close the connection at once rather than
// leave it open until they are finalized. Clearing `db_` makes a second close do nothing.
void RecordStore::close() {
  for (auto& [sql, statement] : statements_)
    sqlite3_finalize(statement);
  statements_.clear();
  if (db_)
    sqlite3_close_v2(db_);
  db_ = nullptr;
}

// A success code passed in still becomes Other, so a recorded failure never reads as None. The
// detail comes from the connection's last error when there is one, otherwise from the code's
// generic text. `recovering_` keeps recovery from being entered again from within itself. The
// function always returns false, which lets callers write `rc == SQLITE_DONE || fail(rc)`.
bool RecordStore::fail(int code) {
  failure_ = failureOfCode(code);
  if (failure_ == Failure::None)
    failure_ = Failure::Other;
  detail_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
  if (failure_ == Failure::Corrupt && access_ == Access::ReadWrite && !recovering_)
    recover();
  return false;
}


bool RecordStore::exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || fail(rc);
}

// The cache is searched linearly. Without a connection this returns null without recording a
// failure. PERSISTENT tells SQLite the statement will be reused many times.
sqlite3_stmt* RecordStore::prepared(const char* sql) {
  if (!db_)
    return nullptr;
  for (auto& [text, statement] : statements_) {
    if (text == sql)
      return statement;
  }
  sqlite3_stmt* statement = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    return nullptr;
  }
  statements_.emplace_back(sql, statement);
  return statement;
}

// Clears the failure and recovery state left by an earlier attempt.
bool RecordStore::open() {
  failure_ = Failure::None;
  recovery_.reset();
  return retried([this] { return openFile(); });
}

// Only a read-write store may create the file. In immutable mode the path becomes a file: URI with
// immutable=1, which needs SQLITE_OPEN_URI. With NOMUTEX, the connection must not be used from two
// threads at once.
bool RecordStore::openFile() {
  close();
  const int flags =
      access_ == Access::ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  // A journal in WAL mode cannot be read where its index file cannot be made; nothing can
  // change the file there, so it is read as it stands.
  const QByteArray name =
      immutable_ ? QUrl::fromLocalFile(path_).toEncoded() + "?immutable=1" : QFile::encodeName(path_);
  const int rc = sqlite3_open_v2(name.constData(), &db_,
                                 flags | SQLITE_OPEN_NOMUTEX | (immutable_ ? SQLITE_OPEN_URI : 0), nullptr);
  if (rc != SQLITE_OK) {
    fail(rc);
    close();
    return false;
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, BusyTimeoutMs);
  // Reading the schema is what finds a file that is not a database at all.
  if (!exec("SELECT count(*) FROM sqlite_schema") || !migrate()) {
    close();
    // A read-only store that hits a read-only failure tries once more as immutable. Because
    // `immutable_` stays set, a second failure returns false instead of looping.
    if (access_ == Access::ReadOnly && !immutable_ && failure_ == Failure::ReadOnly) {
      immutable_ = true;
      failure_ = Failure::None;
      return openFile();
    }
    return false;
  }
  // SQLite can open a read-write request read-only when the file cannot be written; this check
  // catches that and reports it as ReadOnly.
  if (access_ == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
    fail(SQLITE_READONLY);
    close();
    return false;
  }
  return true;
}

// When keepId is false, `id` is bound as NULL so SQLite picks the new INTEGER PRIMARY KEY, and
// that rowid is returned. A null charsAtEnd is stored as NULL.
std::optional<std::int64_t> RecordStore::insertSession(const SessionRecord& session, bool keepId) {
  sqlite3_stmt* s = prepared("INSERT INTO sessions (id, started_ms, ended_ms, day, method, chars_at_start, "
                             "chars_at_end, rating, source) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
  if (!s)
    return std::nullopt;
  bindOptional(s, 1, keepId ? std::optional<std::int64_t>(session.id) : std::nullopt);
  sqlite3_bind_int64(s, 2, session.startedMs);
  bindOptional(s, 3, session.endedMs);
  bindText(s, 4, session.day);
  bindText(s, 5, session.method);
  bindText(s, 6, session.charsAtStart);
  if (session.charsAtEnd.isNull())
    sqlite3_bind_null(s, 7);
  else
    bindText(s, 7, session.charsAtEnd);
  bindOptional(s, 8, session.rating);
  bindText(s, 9, session.source);
  const int rc = stepToEnd(s);
  if (rc != SQLITE_DONE) {
    fail(rc);
    return std::nullopt;
  }
  return sqlite3_last_insert_rowid(db_);
}

// A new session always gets an id from SQLite.
std::optional<std::int64_t> RecordStore::beginSession(const SessionRecord& session) {
  return retried([&] { return insertSession(session, false); });
}

// An id that matches no row updates nothing and still returns true.
bool RecordStore::endSession(std::int64_t id, std::int64_t endedMs, const QString& charsAtEnd, int rating) {
  return retried([&] {
    sqlite3_stmt* s =
        prepared("UPDATE sessions SET ended_ms = ?2, chars_at_end = ?3, rating = ?4 WHERE id = ?1");
    if (!s)
      return false;
    sqlite3_bind_int64(s, 1, id);
    sqlite3_bind_int64(s, 2, endedMs);
    bindText(s, 3, charsAtEnd);
    sqlite3_bind_int(s, 4, rating);
    const int rc = stepToEnd(s);
    return rc == SQLITE_DONE || fail(rc);
  });
}

// The 16 parameters follow the column list in order, and booleans are stored as 0 or 1. The insert
// fires the answers_counted trigger, which keeps character_totals up to date for answers that are
// not stray.
bool RecordStore::insertAnswer(const AnswerRecord& a) {
  sqlite3_stmt* s =
      prepared("INSERT INTO answers (session_id, at_ms, day, sent, typed, timed_out, "
               "correct, stray, reaction_ms, char_wpm, overall_wpm, source, snr_db, "
               "fading, interference, filter_hz) "
               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  if (!s)
    return false;
  sqlite3_bind_int64(s, 1, a.sessionId);
  sqlite3_bind_int64(s, 2, a.atMs);
  bindText(s, 3, a.day);
  bindText(s, 4, QString(a.sent));
  bindOptionalChar(s, 5, a.typed);
  sqlite3_bind_int(s, 6, a.timedOut ? 1 : 0);
  sqlite3_bind_int(s, 7, a.correct ? 1 : 0);
  sqlite3_bind_int(s, 8, a.stray ? 1 : 0);
  bindOptional(s, 9, a.reactionMs);
  sqlite3_bind_double(s, 10, a.charWpm);
  sqlite3_bind_double(s, 11, a.overallWpm);
  bindText(s, 12, a.source);
  bindOptionalReal(s, 13, a.conditions.snrDb);
  bindOptionalText(s, 14, a.conditions.fading);
  bindOptionalText(s, 15, a.conditions.interference);
  bindOptionalReal(s, 16, a.conditions.filterHz);
  const int rc = stepToEnd(s);
  return rc == SQLITE_DONE || fail(rc);
}

// Without a connection this returns false before any statement is prepared.
bool RecordStore::addAnswer(const AnswerRecord& answer) {
  return retried([&] { return db_ && insertAnswer(answer); });
}

// All answers go in one transaction. all_of stops at the first insert that fails and returns
// false.
bool RecordStore::addAnswers(std::span<const AnswerRecord> answers) {
  return retried([&] {
    return inTransaction([&] {
      return std::all_of(answers.begin(), answers.end(),
                         [this](const AnswerRecord& a) { return insertAnswer(a); });
    });
  });
}

bool RecordStore::insertCalibration(const CalibrationRecord& calibration) {
  sqlite3_stmt* s =
      prepared("INSERT INTO calibrations (at_ms, day, median_ms, trials) VALUES (?1, ?2, ?3, ?4)");
  if (!s)
    return false;
  sqlite3_bind_int64(s, 1, calibration.atMs);
  bindText(s, 2, calibration.day);
  sqlite3_bind_double(s, 3, calibration.medianMs);
  sqlite3_bind_int(s, 4, calibration.trials);
  const int rc = stepToEnd(s);
  return rc == SQLITE_DONE || fail(rc);
}

// The statement text is built once. Its 15 placeholders must match both CopyColumns and the
// bindings below.
bool RecordStore::insertCopy(const CopyRecord& c) {
  static const QByteArray sql =
      QByteArray("INSERT INTO copies (") + CopyColumns + ") VALUES (" + placeholders(15) + ")";
  sqlite3_stmt* s = prepared(sql.constData());
  if (!s)
    return false;
  sqlite3_bind_int64(s, 1, c.sessionId);
  sqlite3_bind_int64(s, 2, c.atMs);
  bindText(s, 3, c.day);
  bindText(s, 4, c.material);
  bindText(s, 5, c.sent);
  // Typed is never NULL: an empty copy is an answer too.
  bindText(s, 6, c.typed.isNull() ? QStringLiteral("") : c.typed);
  sqlite3_bind_int(s, 7, c.distance);
  sqlite3_bind_double(s, 8, c.score);
  sqlite3_bind_double(s, 9, c.charWpm);
  sqlite3_bind_double(s, 10, c.overallWpm);
  bindOptionalReal(s, 11, c.conditions.snrDb);
  bindOptionalText(s, 12, c.conditions.fading);
  bindOptionalText(s, 13, c.conditions.interference);
  bindOptionalReal(s, 14, c.conditions.filterHz);
  sqlite3_bind_int(s, 15, c.repeats);
  const int rc = stepToEnd(s);
  return rc == SQLITE_DONE || fail(rc);
}

bool RecordStore::addCopy(const CopyRecord& copy) {
  return retried([&] { return db_ && insertCopy(copy); });
}

// The nine optional figures are bound to parameters 7 to 15 in this order, and the rating takes
// 16.
bool RecordStore::insertSending(const SendingRecord& r) {
  static const QByteArray sql =
      QByteArray("INSERT INTO sendings (") + SendingColumns + ") VALUES (" + placeholders(16) + ")";
  sqlite3_stmt* s = prepared(sql.constData());
  if (!s)
    return false;
  sqlite3_bind_int64(s, 1, r.sessionId);
  sqlite3_bind_int64(s, 2, r.atMs);
  bindText(s, 3, r.day);
  bindText(s, 4, r.target);
  // A null decoding is stored as an empty string, because the column is NOT NULL.
  bindText(s, 5, r.decoded.isNull() ? QStringLiteral("") : r.decoded);
  sqlite3_bind_double(s, 6, r.wpm);
  const std::optional<double> figures[] = {r.dahDitRatio, r.elementGap,       r.characterGap,
                                           r.wordGap,     r.ditSpread,        r.dahSpread,
                                           r.elementGapSpread, r.characterGapSpread, r.wordGapSpread};
  for (std::size_t i = 0; i < std::size(figures); ++i)
    bindOptionalReal(s, 7 + static_cast<int>(i), figures[i]);
  sqlite3_bind_int(s, 16, r.rating);
  const int rc = stepToEnd(s);
  return rc == SQLITE_DONE || fail(rc);
}

bool RecordStore::addSending(const SendingRecord& sending) {
  return retried([&] { return db_ && insertSending(sending); });
}

bool RecordStore::addCalibration(const CalibrationRecord& calibration) {
  return retried([&] { return db_ && insertCalibration(calibration); });
}

// One statement is reused for every row. INSERT OR REPLACE on the (character, band) key makes a
// later row overwrite the stored one, and the first failing row stops the loop.
bool RecordStore::writeMemoryRows(std::span<const CharacterMemoryRecord> rows) {
  sqlite3_stmt* s =
      prepared("INSERT OR REPLACE INTO character_memory (character, band, stability, difficulty, "
               "last_review_day, due_day, model_version) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
  if (!s)
    return false;
  for (const CharacterMemoryRecord& m : rows) {
    bindText(s, 1, QString(m.character));
    bindText(s, 2, m.band);
    sqlite3_bind_double(s, 3, m.stability);
    sqlite3_bind_double(s, 4, m.difficulty);
    bindText(s, 5, m.lastReviewDay);
    bindText(s, 6, m.dueDay);
    sqlite3_bind_int(s, 7, m.modelVersion);
    const int rc = stepToEnd(s);
    if (rc != SQLITE_DONE)
      return fail(rc);
  }
  return true;
}

bool RecordStore::inTransaction(const std::function<bool()>& writes) {
  return rows::inTransaction(db_, writes, [this](int rc) { return fail(rc); });
}

bool RecordStore::writeCharacterMemory(std::span<const CharacterMemoryRecord> rows) {
  return retried([&] { return inTransaction([&] { return writeMemoryRows(rows); }); });
}

// The delete and the new rows share one transaction, so a failed write leaves the earlier rows as
// they were.
bool RecordStore::replaceCharacterMemory(std::span<const CharacterMemoryRecord> rows) {
  return retried([&] {
    return inTransaction([&] { return exec("DELETE FROM character_memory") && writeMemoryRows(rows); });
  });
}

// The first store opens with the constructor's default access. Only a ReadOnly or Full failure
// leads to a second, read-only store, which is returned even if it also fails to open. Any other
// failure returns the first store, so its failure can be shown.
std::unique_ptr<RecordStore> openForReading(const QString& path) {
  auto store = std::make_unique<RecordStore>(path);
  if (store->open() || (store->failure() != Failure::ReadOnly && store->failure() != Failure::Full))
    return store;
  // Writing is refused (an immutable file, a read-only mount, an older record that a full disk
  // leaves no room to upgrade); reading is not.
  auto reader = std::make_unique<RecordStore>(path, RecordStore::Access::ReadOnly);
  reader->open();
  return reader;
}

} // namespace lerno::record
