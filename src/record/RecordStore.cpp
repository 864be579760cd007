#include "record/RecordStore.h"

#include "review/ReviewAnswer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <limits>
#include <set>
#include <sqlite3.h>

namespace lerno::record {

namespace {

// Each entry brings the tables from version i to i + 1; only ever append to this list.
constexpr const char* Migrations[] = {
    R"sql(
CREATE TABLE sessions (
  id             INTEGER PRIMARY KEY,
  started_ms     INTEGER NOT NULL,
  ended_ms       INTEGER,
  day            TEXT    NOT NULL,
  method         TEXT    NOT NULL,
  chars_at_start TEXT    NOT NULL,
  chars_at_end   TEXT,
  rating         INTEGER
);
CREATE INDEX sessions_by_day ON sessions (day);
CREATE TABLE answers (
  id          INTEGER PRIMARY KEY,
  session_id  INTEGER NOT NULL REFERENCES sessions (id),
  at_ms       INTEGER NOT NULL,
  day         TEXT    NOT NULL,
  sent        TEXT    NOT NULL,
  typed       TEXT,
  timed_out   INTEGER NOT NULL,
  correct     INTEGER NOT NULL,
  stray       INTEGER NOT NULL,
  reaction_ms INTEGER,
  char_wpm    REAL    NOT NULL,
  overall_wpm REAL    NOT NULL
);
CREATE INDEX answers_by_character ON answers (sent, at_ms);
CREATE INDEX answers_by_day ON answers (day);
CREATE INDEX answers_mistaken ON answers (sent, typed)
  WHERE correct = 0 AND stray = 0 AND timed_out = 0;
-- Counted answers per character, kept by the triggers, so that the totals need not count
-- every answer each time the statistics are shown.
CREATE TABLE character_totals (
  sent    TEXT    PRIMARY KEY,
  answers INTEGER NOT NULL,
  correct INTEGER NOT NULL
) WITHOUT ROWID;
CREATE TRIGGER answers_counted AFTER INSERT ON answers WHEN NEW.stray = 0 BEGIN
  INSERT INTO character_totals (sent, answers, correct) VALUES (NEW.sent, 1, NEW.correct)
    ON CONFLICT (sent) DO UPDATE SET answers = answers + 1, correct = correct + excluded.correct;
END;
CREATE TRIGGER answers_uncounted AFTER DELETE ON answers WHEN OLD.stray = 0 BEGIN
  UPDATE character_totals SET answers = answers - 1, correct = correct - OLD.correct
    WHERE sent = OLD.sent;
END;
)sql",
    // Where each answer came from and the band it was heard in; the typing-latency
    // calibrations; the memory model's cache. Answers recorded before came from the drill,
    // in a band whose conditions were not kept.
    R"sql(
ALTER TABLE answers ADD COLUMN source TEXT NOT NULL DEFAULT 'drill';
ALTER TABLE answers ADD COLUMN snr_db REAL;
ALTER TABLE answers ADD COLUMN fading TEXT;
ALTER TABLE answers ADD COLUMN interference TEXT;
ALTER TABLE answers ADD COLUMN filter_hz REAL;
CREATE TABLE calibrations (
  id        INTEGER PRIMARY KEY,
  at_ms     INTEGER NOT NULL,
  day       TEXT    NOT NULL,
  median_ms REAL    NOT NULL,
  trials    INTEGER NOT NULL
);
CREATE TABLE character_memory (
  character       TEXT    NOT NULL,
  band            TEXT    NOT NULL,
  stability       REAL    NOT NULL,
  difficulty      REAL    NOT NULL,
  last_review_day TEXT    NOT NULL,
  due_day         TEXT    NOT NULL,
  model_version   INTEGER NOT NULL,
  PRIMARY KEY (character, band)
) WITHOUT ROWID;
)sql",
    // Sessions of every practice mode, copy practice's items and sending practice's words.
    // Sessions recorded before were drills.
    R"sql(
ALTER TABLE sessions ADD COLUMN source TEXT NOT NULL DEFAULT 'drill';
CREATE TABLE copies (
  id           INTEGER PRIMARY KEY,
  session_id   INTEGER NOT NULL REFERENCES sessions (id),
  at_ms        INTEGER NOT NULL,
  day          TEXT    NOT NULL,
  material     TEXT    NOT NULL,
  sent         TEXT    NOT NULL,
  typed        TEXT    NOT NULL,
  distance     INTEGER NOT NULL,
  score        REAL    NOT NULL,
  char_wpm     REAL    NOT NULL,
  overall_wpm  REAL    NOT NULL,
  snr_db       REAL,
  fading       TEXT,
  interference TEXT,
  filter_hz    REAL,
  repeats      INTEGER NOT NULL
);
CREATE INDEX copies_by_day ON copies (day);
CREATE TABLE sendings (
  id                   INTEGER PRIMARY KEY,
  session_id           INTEGER NOT NULL REFERENCES sessions (id),
  at_ms                INTEGER NOT NULL,
  day                  TEXT    NOT NULL,
  target               TEXT    NOT NULL,
  decoded              TEXT    NOT NULL,
  wpm                  REAL    NOT NULL,
  dah_dit_ratio        REAL,
  element_gap          REAL,
  character_gap        REAL,
  word_gap             REAL,
  dit_spread           REAL,
  dah_spread           REAL,
  element_gap_spread   REAL,
  character_gap_spread REAL,
  word_gap_spread      REAL,
  rating               INTEGER NOT NULL
);
CREATE INDEX sendings_by_day ON sendings (day);
)sql",
};
static_assert(std::size(Migrations) == SchemaVersion);

// A record of an older version that cannot be upgraded (a read-only file or mount) is read
// through temporary views that give it the current tables; entry i reads version i as
// version i + 1, and the entries from the file's version on are applied in turn. Views
// cannot be written, so nothing written there passes for kept.
constexpr const char* ReadAsCurrent[] = {
    nullptr, // version 0: an empty file, nothing to read
    R"sql(
CREATE TEMP VIEW answers AS SELECT *, 'drill' AS source, NULL AS snr_db, NULL AS fading,
  NULL AS interference, NULL AS filter_hz FROM main.answers;
CREATE TEMP VIEW calibrations (id, at_ms, day, median_ms, trials) AS
  SELECT NULL, NULL, NULL, NULL, NULL WHERE 0;
CREATE TEMP VIEW character_memory (character, band, stability, difficulty, last_review_day, due_day,
  model_version) AS SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL WHERE 0;
)sql",
    R"sql(
CREATE TEMP VIEW sessions AS SELECT *, 'drill' AS source FROM main.sessions;
CREATE TEMP VIEW copies (id, session_id, at_ms, day, material, sent, typed, distance, score, char_wpm,
  overall_wpm, snr_db, fading, interference, filter_hz, repeats) AS
  SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL WHERE 0;
CREATE TEMP VIEW sendings (id, session_id, at_ms, day, target, decoded, wpm, dah_dit_ratio, element_gap,
  character_gap, word_gap, dit_spread, dah_spread, element_gap_spread, character_gap_spread, word_gap_spread,
  rating) AS SELECT NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL,
  NULL, NULL WHERE 0;
)sql",
};
static_assert(std::size(ReadAsCurrent) == SchemaVersion);

constexpr int BusyTimeoutMs = 250; // another copy's answer takes well under this

// The method is the session's: it cannot change during a drill.
constexpr const char* AnswerColumns =
    "a.session_id, a.at_ms, a.day, a.sent, a.typed, a.timed_out, a.correct, a.stray, a.reaction_ms, "
    "a.char_wpm, a.overall_wpm, a.source, a.snr_db, a.fading, a.interference, a.filter_hz, s.method "
    "FROM answers a JOIN sessions s ON s.id = a.session_id";

void bindText(sqlite3_stmt* s, int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  sqlite3_bind_text(s, index, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
}
void bindOptional(sqlite3_stmt* s, int index, std::optional<std::int64_t> value) {
  if (value)
    sqlite3_bind_int64(s, index, *value);
  else
    sqlite3_bind_null(s, index);
}
void bindOptionalReal(sqlite3_stmt* s, int index, std::optional<double> value) {
  if (value)
    sqlite3_bind_double(s, index, *value);
  else
    sqlite3_bind_null(s, index);
}
// Empty text is kept as NULL.
void bindOptionalText(sqlite3_stmt* s, int index, const QString& text) {
  if (text.isEmpty())
    sqlite3_bind_null(s, index);
  else
    bindText(s, index, text);
}
void bindOptionalChar(sqlite3_stmt* s, int index, QChar c) {
  bindOptionalText(s, index, c.isNull() ? QString() : QString(c));
}
QString columnText(sqlite3_stmt* s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, index)) : QString();
}
// A text column as it stands, without a copy: valid until the next step.
QUtf8StringView columnUtf8(sqlite3_stmt* s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return text ? QUtf8StringView(text, sqlite3_column_bytes(s, index)) : QUtf8StringView();
}
QChar columnChar(sqlite3_stmt* s, int index) {
  // Characters are mostly plain ASCII, which needs no decoding.
  if (const QUtf8StringView utf8 = columnUtf8(s, index); !utf8.isEmpty() && utf8.front() > 0)
    return QChar(char16_t(utf8.front()));
  const QString text = columnText(s, index);
  return text.isEmpty() ? QChar() : text.at(0);
}
std::optional<std::int64_t> columnOptional(sqlite3_stmt* s, int index) {
  if (sqlite3_column_type(s, index) == SQLITE_NULL)
    return std::nullopt;
  return sqlite3_column_int64(s, index);
}
std::optional<double> columnOptionalReal(sqlite3_stmt* s, int index) {
  if (sqlite3_column_type(s, index) == SQLITE_NULL)
    return std::nullopt;
  return sqlite3_column_double(s, index);
}

// The answer columns from column `first` on, the method last.
AnswerRecord answerAt(sqlite3_stmt* s, int first = 0) {
  AnswerRecord a;
  a.sessionId = sqlite3_column_int64(s, first);
  a.atMs = sqlite3_column_int64(s, first + 1);
  a.day = columnText(s, first + 2);
  a.sent = columnChar(s, first + 3);
  a.typed = columnChar(s, first + 4);
  a.timedOut = sqlite3_column_int(s, first + 5) != 0;
  a.correct = sqlite3_column_int(s, first + 6) != 0;
  a.stray = sqlite3_column_int(s, first + 7) != 0;
  if (const auto reaction = columnOptional(s, first + 8))
    a.reactionMs = static_cast<int>(*reaction);
  a.charWpm = sqlite3_column_double(s, first + 9);
  a.overallWpm = sqlite3_column_double(s, first + 10);
  a.source = columnText(s, first + 11);
  a.conditions.snrDb = columnOptionalReal(s, first + 12);
  a.conditions.fading = columnText(s, first + 13);
  a.conditions.interference = columnText(s, first + 14);
  a.conditions.filterHz = columnOptionalReal(s, first + 15);
  if (first + 16 < sqlite3_column_count(s))
    a.method = columnText(s, first + 16);
  return a;
}

// Only what the memory model reads, without the session: a replay of the whole record.
constexpr const char* ReviewAnswerColumns =
    "SELECT stray, day, sent, correct, timed_out, reaction_ms, char_wpm, source, snr_db, fading, "
    "interference, filter_hz FROM answers ORDER BY id";

// A row of ReviewAnswerColumns, its day already read; its texts are valid until the next step.
review::RecordedAnswerView reviewAnswerAt(sqlite3_stmt* s, QDate day) {
  review::RecordedAnswerView a;
  a.stray = sqlite3_column_int(s, 0) != 0;
  a.day = day;
  a.sent = columnChar(s, 2);
  a.correct = sqlite3_column_int(s, 3) != 0;
  a.timedOut = sqlite3_column_int(s, 4) != 0;
  if (const auto reaction = columnOptional(s, 5))
    a.reactionMs = static_cast<int>(*reaction);
  a.charWpm = sqlite3_column_double(s, 6);
  a.source = columnUtf8(s, 7);
  a.snrDb = columnOptionalReal(s, 8);
  a.fading = columnUtf8(s, 9);
  a.interference = columnUtf8(s, 10);
  a.filterHz = columnOptionalReal(s, 11);
  return a;
}

CalibrationRecord calibrationAt(sqlite3_stmt* s, int first = 0) {
  CalibrationRecord c;
  c.atMs = sqlite3_column_int64(s, first);
  c.day = columnText(s, first + 1);
  c.medianMs = sqlite3_column_double(s, first + 2);
  c.trials = sqlite3_column_int(s, first + 3);
  return c;
}

CharacterMemoryRecord characterMemoryAt(sqlite3_stmt* s) {
  CharacterMemoryRecord m;
  m.character = columnChar(s, 0);
  m.band = columnText(s, 1);
  m.stability = sqlite3_column_double(s, 2);
  m.difficulty = sqlite3_column_double(s, 3);
  m.lastReviewDay = columnText(s, 4);
  m.dueDay = columnText(s, 5);
  m.modelVersion = sqlite3_column_int(s, 6);
  return m;
}

SessionRecord sessionAt(sqlite3_stmt* s) {
  SessionRecord r;
  r.id = sqlite3_column_int64(s, 0);
  r.startedMs = sqlite3_column_int64(s, 1);
  r.endedMs = columnOptional(s, 2);
  r.day = columnText(s, 3);
  r.method = columnText(s, 4);
  r.charsAtStart = columnText(s, 5);
  r.charsAtEnd = columnText(s, 6);
  if (const auto rating = columnOptional(s, 7))
    r.rating = static_cast<int>(*rating);
  r.source = columnText(s, 8);
  return r;
}

// The columns of copies and sendings after their id, in the order the functions below read
// and bind them.
constexpr const char* CopyColumns =
    "session_id, at_ms, day, material, sent, typed, distance, score, char_wpm, overall_wpm, snr_db, fading, "
    "interference, filter_hz, repeats";
constexpr const char* SendingColumns =
    "session_id, at_ms, day, target, decoded, wpm, dah_dit_ratio, element_gap, character_gap, word_gap, "
    "dit_spread, dah_spread, element_gap_spread, character_gap_spread, word_gap_spread, rating";

// "?1, ?2, ..., ?n"
QByteArray placeholders(int n) {
  QByteArray list;
  for (int i = 1; i <= n; ++i)
    list += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
  return list;
}

CopyRecord copyAt(sqlite3_stmt* s, int first = 0) {
  CopyRecord c;
  c.sessionId = sqlite3_column_int64(s, first);
  c.atMs = sqlite3_column_int64(s, first + 1);
  c.day = columnText(s, first + 2);
  c.material = columnText(s, first + 3);
  c.sent = columnText(s, first + 4);
  c.typed = columnText(s, first + 5);
  c.distance = sqlite3_column_int(s, first + 6);
  c.score = sqlite3_column_double(s, first + 7);
  c.charWpm = sqlite3_column_double(s, first + 8);
  c.overallWpm = sqlite3_column_double(s, first + 9);
  c.conditions.snrDb = columnOptionalReal(s, first + 10);
  c.conditions.fading = columnText(s, first + 11);
  c.conditions.interference = columnText(s, first + 12);
  c.conditions.filterHz = columnOptionalReal(s, first + 13);
  c.repeats = sqlite3_column_int(s, first + 14);
  return c;
}

SendingRecord sendingAt(sqlite3_stmt* s, int first = 0) {
  SendingRecord r;
  r.sessionId = sqlite3_column_int64(s, first);
  r.atMs = sqlite3_column_int64(s, first + 1);
  r.day = columnText(s, first + 2);
  r.target = columnText(s, first + 3);
  r.decoded = columnText(s, first + 4);
  r.wpm = sqlite3_column_double(s, first + 5);
  std::optional<double>* figures[] = {&r.dahDitRatio, &r.elementGap,       &r.characterGap,
                                      &r.wordGap,     &r.ditSpread,        &r.dahSpread,
                                      &r.elementGapSpread, &r.characterGapSpread, &r.wordGapSpread};
  for (std::size_t i = 0; i < std::size(figures); ++i)
    *figures[i] = columnOptionalReal(s, first + 6 + static_cast<int>(i));
  r.rating = sqlite3_column_int(s, first + 15);
  return r;
}

// Runs a statement to its end and leaves it ready for the next use.
int stepToEnd(sqlite3_stmt* s) {
  int rc = sqlite3_step(s);
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc;
}

} // namespace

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

QString failureMessage(Failure failure, const QString& fileName, const QString& detail) {
  const QString record = QStringLiteral("The learning record \"%1\"").arg(fileName);
  const QString goesOn =
      QStringLiteral(" The drill goes on without recording answers until Lerno Morse is started again;"
                     " what was recorded before is kept.");
  // Where starting again cannot help, the message does not suggest it.
  const QString goesOnWithout =
      QStringLiteral(" The drill goes on without recording answers; what was recorded before is kept.");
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

QString recoveryMessage(const QString& fileName, const Recovery& recovery) {
  const QString record = QStringLiteral("The learning record \"%1\" was damaged.").arg(fileName);
  if (recovery.kind == Recovery::Kind::Reindexed)
    return record + QStringLiteral(" Its indexes have been rebuilt; nothing was lost.");
  const QString kept = QStringLiteral(" It has been kept as \"%1\"").arg(recovery.setAsideAs);
  if (recovery.answers == 0 && recovery.sessions == 0)
    return record + kept + QStringLiteral(" and a new record has been started: nothing in it could be read.");
  const auto counted = [](std::int64_t n, const char* what) {
    return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(what),
                                                n == 1 ? QString() : QStringLiteral("s"));
  };
  return record + kept +
         QStringLiteral(" and a new record has been started with the %1 and %2 that could be read.")
             .arg(counted(recovery.answers, "answer"), counted(recovery.sessions, "drill"));
}

RecordStore::RecordStore(QString path, Access access) : path_(std::move(path)), access_(access) {}

RecordStore::~RecordStore() {
  close();
}

void RecordStore::close() {
  for (auto& [sql, statement] : statements_)
    sqlite3_finalize(statement);
  statements_.clear();
  if (db_)
    sqlite3_close_v2(db_);
  db_ = nullptr;
}

bool RecordStore::fail(int code) {
  failure_ = failureOfCode(code);
  if (failure_ == Failure::None)
    failure_ = Failure::Other;
  detail_ = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
  if (failure_ == Failure::Corrupt && access_ == Access::ReadWrite && !recovering_)
    recover();
  return false;
}

template <class Call> auto RecordStore::retried(Call call) -> decltype(call()) {
  const int before = recoveries_;
  auto result = call();
  if (recoveries_ != before && openFile())
    result = call();
  return result;
}

bool RecordStore::exec(const char* sql) {
  const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK || fail(rc);
}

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

bool RecordStore::open() {
  failure_ = Failure::None;
  recovery_.reset();
  return retried([this] { return openFile(); });
}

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
    if (access_ == Access::ReadOnly && !immutable_ && failure_ == Failure::ReadOnly) {
      immutable_ = true;
      failure_ = Failure::None;
      return openFile();
    }
    return false;
  }
  if (access_ == Access::ReadWrite && sqlite3_db_readonly(db_, "main") == 1) {
    fail(SQLITE_READONLY);
    close();
    return false;
  }
  return true;
}

bool RecordStore::migrate() {
  // The version is read before anything is set: a newer file is left exactly as it is.
  const int version = schemaVersion();
  if (version < 0)
    return false;
  if (version > SchemaVersion) {
    failure_ = Failure::TooNew;
    detail_ = QStringLiteral("version %1").arg(version);
    return false;
  }
  if (access_ == Access::ReadWrite &&
      !exec("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON;"))
    return false;
  if (version == SchemaVersion)
    return true;
  if (access_ == Access::ReadOnly) {
    if (!ReadAsCurrent[version])
      return fail(SQLITE_READONLY);
    for (int v = version; v < SchemaVersion; ++v)
      if (!exec(ReadAsCurrent[v]))
        return false;
    return true;
  }
  // One transaction from the version found to the current one; user_version cannot be bound.
  if (!exec("BEGIN IMMEDIATE"))
    return false;
  for (int v = version; v < SchemaVersion; ++v) {
    if (!exec(Migrations[v])) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return false;
    }
  }
  const QByteArray setVersion = "PRAGMA user_version = " + QByteArray::number(SchemaVersion);
  if (!exec(setVersion.constData()) || !exec("COMMIT")) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return true;
}

namespace {

// Where a damaged file is kept: beside the record, named by the moment it was found.
QString asideName(const QString& path, const QString& kind) {
  const QFileInfo info(path);
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  for (int n = 1;; ++n) {
    const QString target =
        info.dir().filePath(QStringLiteral("%1.%2-%3%4.%5")
                                .arg(info.completeBaseName(), kind, stamp,
                                     n == 1 ? QString() : QStringLiteral("-%1").arg(n), info.suffix()));
    if (!QFile::exists(target) && !QFile::exists(target + QStringLiteral("-wal")))
      return target;
  }
}

// Renames a database with its journal; false when the file itself could not be moved.
bool moveDatabase(const QString& from, const QString& to) {
  if (!QFile::rename(from, to))
    return false;
  for (const QString& side : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
    if (QFile::exists(from + side))
      QFile::rename(from + side, to + side);
  }
  return true;
}

bool integrityOk(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &s, nullptr) != SQLITE_OK) {
    sqlite3_finalize(s);
    return false;
  }
  const bool ok = sqlite3_step(s) == SQLITE_ROW && columnText(s, 0) == QLatin1String("ok") &&
                  sqlite3_step(s) == SQLITE_DONE;
  sqlite3_finalize(s);
  return ok;
}

bool hasColumn(sqlite3* db, const char* table, const char* column) {
  sqlite3_stmt* s = nullptr;
  const bool found = sqlite3_prepare_v2(db, "SELECT 1 FROM pragma_table_info(?1) WHERE name = ?2", -1, &s,
                                        nullptr) == SQLITE_OK &&
                     sqlite3_bind_text(s, 1, table, -1, SQLITE_STATIC) == SQLITE_OK &&
                     sqlite3_bind_text(s, 2, column, -1, SQLITE_STATIC) == SQLITE_OK &&
                     sqlite3_step(s) == SQLITE_ROW;
  sqlite3_finalize(s);
  return found;
}

// Whether a read of the table from rowid `from` on gets past its first row.
bool readableFrom(sqlite3_stmt* probe, std::int64_t from) {
  sqlite3_bind_int64(probe, 1, from);
  const int rc = sqlite3_step(probe);
  sqlite3_reset(probe);
  return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// Reads every row of a table that can be read, in rowid order: `sql` selects the rowid
// first, from ?1 on. A damaged page stops a read; the next readable rowid is then sought by
// doubling steps and halving back, so only the rows on damaged pages are lost.
void salvage(sqlite3* db, const char* sql, const char* probeSql,
             const std::function<void(sqlite3_stmt*)>& visit) {
  sqlite3_stmt* read = nullptr;
  sqlite3_stmt* probe = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &read, nullptr) == SQLITE_OK &&
      sqlite3_prepare_v2(db, probeSql, -1, &probe, nullptr) == SQLITE_OK) {
    std::int64_t next = std::numeric_limits<std::int64_t>::min();
    for (;;) {
      sqlite3_bind_int64(read, 1, next);
      int rc = 0;
      bool last = false;
      while ((rc = sqlite3_step(read)) == SQLITE_ROW) {
        visit(read);
        const std::int64_t id = sqlite3_column_int64(read, 0);
        last = id == std::numeric_limits<std::int64_t>::max();
        if (!last)
          next = id + 1;
      }
      sqlite3_reset(read);
      if (rc == SQLITE_DONE || last)
        break;
      std::int64_t bad = next; // the rows from here on could not be read
      std::optional<std::int64_t> good;
      for (std::int64_t step = 1; step > 0 && bad <= std::numeric_limits<std::int64_t>::max() - step;
           step *= 2) {
        if (readableFrom(probe, bad + step)) {
          good = bad + step;
          break;
        }
        if (step > std::numeric_limits<std::int64_t>::max() / 2)
          break;
      }
      if (!good)
        break;
      while (*good - bad > 1) {
        const std::int64_t middle = bad + (*good - bad) / 2;
        (readableFrom(probe, middle) ? *good : bad) = middle;
      }
      next = *good;
    }
  }
  sqlite3_finalize(read);
  sqlite3_finalize(probe);
}

} // namespace

void RecordStore::recover() {
  if (!db_)
    return;
  recovering_ = true;
  for (auto& [sql, statement] : statements_)
    sqlite3_reset(statement);
  if (sqlite3_get_autocommit(db_) == 0)
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  if (reindexed() || rebuilt()) {
    failure_ = Failure::None;
    detail_.clear();
    ++recoveries_;
    if (onRecovery_)
      onRecovery_(*std::exchange(recovery_, std::nullopt));
  }
  close();
  recovering_ = false;
}

bool RecordStore::reindexed() {
  if (sqlite3_exec(db_, "REINDEX", nullptr, nullptr, nullptr) != SQLITE_OK || !integrityOk(db_))
    return false;
  recovery_ = Recovery{Recovery::Kind::Reindexed, {}, 0, 0};
  return true;
}

bool RecordStore::rebuilt() {
  // Rows go straight from the damaged file into the new one, one transaction in all.
  const QString fresh = asideName(path_, QStringLiteral("rebuilt"));
  std::int64_t sessions = 0;
  std::int64_t answers = 0;
  bool written = false;
  {
    RecordStore store(fresh);
    // Nothing is lost if the new file is cut short: it takes the record's place only when
    // complete, so it need not be written through, and a large cache speeds its indexes.
    written = store.open() && store.exec("PRAGMA synchronous = OFF; PRAGMA cache_size = -65536") &&
              store.exec("BEGIN IMMEDIATE");
    std::set<std::int64_t> known;
    // Sessions damaged before the upgrade that added their source were drills.
    const QByteArray sessionSql =
        QByteArray("SELECT id, started_ms, ended_ms, day, method, chars_at_start, chars_at_end, rating, ") +
        (hasColumn(db_, "sessions", "source") ? "source" : "'drill'") + " FROM sessions WHERE id >= ?1 ORDER BY id";
    salvage(db_, sessionSql.constData(), "SELECT id FROM sessions WHERE id >= ?1 LIMIT 1", [&](sqlite3_stmt* row) {
              const SessionRecord session = sessionAt(row);
              written = written && store.insertSession(session, true);
              known.insert(session.id);
              ++sessions;
            });
    // A record damaged before its upgrade has no source or conditions: drill answers.
    const QByteArray answerSql =
        QByteArray("SELECT id, session_id, at_ms, day, sent, typed, timed_out, correct, stray, reaction_ms, "
                   "char_wpm, overall_wpm, ") +
        (hasColumn(db_, "answers", "source") ? "source, snr_db, fading, interference, filter_hz"
                                             : "'drill', NULL, NULL, NULL, NULL") +
        " FROM answers WHERE id >= ?1 ORDER BY id";
    salvage(db_, answerSql.constData(), "SELECT id FROM answers WHERE id >= ?1 LIMIT 1",
            [&](sqlite3_stmt* row) {
              const AnswerRecord a = answerAt(row, 1);
              if (a.sent.isNull())
                return;
              // An answer whose drill was lost keeps a stand-in drill, so that it still counts.
              if (known.insert(a.sessionId).second) {
                SessionRecord standIn;
                standIn.id = a.sessionId;
                standIn.startedMs = a.atMs;
                standIn.day = a.day;
                standIn.source = a.source;
                written = written && store.insertSession(standIn, true);
              }
              written = written && store.insertAnswer(a);
              ++answers;
            });
    // The memory model's cache is left behind: it is rebuilt from the answers.
    salvage(db_, "SELECT id, at_ms, day, median_ms, trials FROM calibrations WHERE id >= ?1 ORDER BY id",
            "SELECT id FROM calibrations WHERE id >= ?1 LIMIT 1",
            [&](sqlite3_stmt* row) { written = written && store.insertCalibration(calibrationAt(row, 1)); });
    // Copies and sendings whose session was lost go with it: they are not answers.
    if (hasColumn(db_, "copies", "id")) {
      const QByteArray copySql = QByteArray("SELECT id, ") + CopyColumns + " FROM copies WHERE id >= ?1 ORDER BY id";
      salvage(db_, copySql.constData(), "SELECT id FROM copies WHERE id >= ?1 LIMIT 1", [&](sqlite3_stmt* row) {
        const CopyRecord copy = copyAt(row, 1);
        if (known.count(copy.sessionId))
          written = written && store.insertCopy(copy);
      });
    }
    if (hasColumn(db_, "sendings", "id")) {
      const QByteArray sendingSql =
          QByteArray("SELECT id, ") + SendingColumns + " FROM sendings WHERE id >= ?1 ORDER BY id";
      salvage(db_, sendingSql.constData(), "SELECT id FROM sendings WHERE id >= ?1 LIMIT 1",
              [&](sqlite3_stmt* row) {
                const SendingRecord sending = sendingAt(row, 1);
                if (known.count(sending.sessionId))
                  written = written && store.insertSending(sending);
              });
    }
    written = written && store.exec("COMMIT");
  }
  if (!written) {
    for (const QString& side : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
      QFile::remove(fresh + side);
    return false;
  }
  close();
  const QString aside = asideName(path_, QStringLiteral("damaged"));
  if (!moveDatabase(path_, aside) || !moveDatabase(fresh, path_)) {
    QFile::remove(fresh);
    return false;
  }
  recovery_ = Recovery{Recovery::Kind::Rebuilt, QFileInfo(aside).fileName(), sessions, answers};
  return true;
}

int RecordStore::schemaVersion() {
  sqlite3_stmt* s = prepared("PRAGMA user_version");
  if (!s)
    return -1;
  int version = -1;
  const int rc = sqlite3_step(s);
  if (rc == SQLITE_ROW)
    version = sqlite3_column_int(s, 0);
  sqlite3_reset(s);
  if (rc != SQLITE_ROW) {
    fail(rc);
    return -1;
  }
  return version;
}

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

std::optional<std::int64_t> RecordStore::beginSession(const SessionRecord& session) {
  return retried([&] { return insertSession(session, false); });
}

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

bool RecordStore::addAnswer(const AnswerRecord& answer) {
  return retried([&] { return db_ && insertAnswer(answer); });
}

bool RecordStore::addAnswers(std::span<const AnswerRecord> answers) {
  return retried([&] {
    return inTransaction([&] {
      return std::all_of(answers.begin(), answers.end(),
                         [this](const AnswerRecord& a) { return insertAnswer(a); });
    });
  });
}

bool RecordStore::eachRow(sqlite3_stmt* s, const std::function<void(sqlite3_stmt*)>& visit) {
  if (!s)
    return false;
  int rc = 0;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    visit(s);
  sqlite3_reset(s);
  return rc == SQLITE_DONE || fail(rc);
}

bool RecordStore::eachRowFrom(const char* sql, const QString& firstDay,
                              const std::function<void(sqlite3_stmt*)>& visit) {
  sqlite3_stmt* s = prepared(sql);
  if (!s)
    return false;
  bindText(s, 1, firstDay);
  return eachRow(s, visit);
}

std::vector<AnswerRecord> RecordStore::answers(sqlite3_stmt* s) {
  std::vector<AnswerRecord> rows;
  eachRow(s, [&rows](sqlite3_stmt* row) { rows.push_back(answerAt(row)); });
  return rows;
}

std::vector<CharacterTotals> RecordStore::characterTotals() {
  return retried([&]() -> std::vector<CharacterTotals> {
    std::vector<CharacterTotals> totals;
    eachRow(prepared("SELECT sent, answers, correct FROM character_totals"), [&totals](sqlite3_stmt* s) {
      totals.push_back({columnChar(s, 0), sqlite3_column_int(s, 1), sqlite3_column_int(s, 2)});
    });
    return totals;
  });
}

std::vector<AnswerRecord> RecordStore::latestAnswers(QChar character, int limit) {
  return retried([&]() -> std::vector<AnswerRecord> {
    static const QByteArray sql = QByteArray("SELECT ") + AnswerColumns +
                                  " WHERE a.sent = ?1 AND a.stray = 0 ORDER BY a.at_ms DESC LIMIT ?2";
    sqlite3_stmt* s = prepared(sql.constData());
    if (!s)
      return {};
    bindText(s, 1, QString(character));
    sqlite3_bind_int(s, 2, limit);
    return answers(s);
  });
}

std::vector<AnswerRecord> RecordStore::answersFrom(const QString& firstDay) {
  return retried([&]() -> std::vector<AnswerRecord> {
    static const QByteArray sql = QByteArray("SELECT ") + AnswerColumns + " WHERE a.day >= ?1";
    sqlite3_stmt* s = prepared(sql.constData());
    if (!s)
      return {};
    bindText(s, 1, firstDay);
    return answers(s);
  });
}

std::vector<AnswerRecord> RecordStore::mistakes() {
  return retried([&]() -> std::vector<AnswerRecord> {
    std::vector<AnswerRecord> rows;
    eachRow(prepared("SELECT sent, typed FROM answers WHERE correct = 0 AND stray = 0 AND timed_out = 0"),
            [&rows](sqlite3_stmt* s) {
              AnswerRecord a;
              a.sent = columnChar(s, 0);
              a.typed = columnChar(s, 1);
              rows.push_back(a);
            });
    return rows;
  });
}

namespace {
constexpr const char* SessionColumns =
    "id, started_ms, ended_ms, day, method, chars_at_start, chars_at_end, rating, source";
}

std::vector<SessionRecord> RecordStore::sessionsFrom(const QString& firstDay) {
  return retried([&]() -> std::vector<SessionRecord> {
    static const QByteArray sql =
        QByteArray("SELECT ") + SessionColumns + " FROM sessions WHERE day >= ?1 ORDER BY id";
    std::vector<SessionRecord> rows;
    eachRowFrom(sql.constData(), firstDay, [&rows](sqlite3_stmt* row) { rows.push_back(sessionAt(row)); });
    return rows;
  });
}

std::optional<SessionRecord> RecordStore::lastSession() { return lastSessionOf(QString()); }

std::optional<SessionRecord> RecordStore::lastSessionOf(const QString& source) {
  return retried([&]() -> std::optional<SessionRecord> {
    // An empty source stands for any.
    static const QByteArray sql = QByteArray("SELECT ") + SessionColumns +
                                  " FROM sessions WHERE ?1 = '' OR source = ?1 ORDER BY id DESC LIMIT 1";
    sqlite3_stmt* s = prepared(sql.constData());
    if (!s)
      return std::nullopt;
    sqlite3_bind_text(s, 1, "", 0, SQLITE_STATIC);
    if (!source.isEmpty())
      bindText(s, 1, source);
    std::optional<SessionRecord> last;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
      last = sessionAt(s);
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      fail(rc);
    return last;
  });
}

bool RecordStore::forEachAnswer(const std::function<void(const AnswerRecord&)>& visit) {
  static const QByteArray sql = QByteArray("SELECT ") + AnswerColumns + " ORDER BY a.id";
  return eachRow(prepared(sql.constData()), [&visit](sqlite3_stmt* s) { visit(answerAt(s)); });
}

bool RecordStore::forEachReviewAnswer(const std::function<void(const review::ReviewAnswer&)>& visit) {
  // Answers come in day order: a day is parsed only when it changes.
  QByteArray dayText;
  QDate day;
  return eachRow(prepared(ReviewAnswerColumns), [&](sqlite3_stmt* s) {
    const QUtf8StringView text = columnUtf8(s, 1);
    if (QByteArrayView(text.data(), text.size()) != dayText) {
      dayText = QByteArray(text.data(), text.size());
      day = dateOfDay(QString::fromUtf8(dayText));
    }
    if (const auto answer = review::reviewAnswerOf(reviewAnswerAt(s, day)))
      visit(*answer);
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

std::vector<CopyRecord> RecordStore::copiesFrom(const QString& firstDay) {
  return retried([&]() -> std::vector<CopyRecord> {
    static const QByteArray sql = QByteArray("SELECT ") + CopyColumns + " FROM copies WHERE day >= ?1 ORDER BY id";
    std::vector<CopyRecord> rows;
    eachRowFrom(sql.constData(), firstDay, [&rows](sqlite3_stmt* row) { rows.push_back(copyAt(row)); });
    return rows;
  });
}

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

std::vector<SendingRecord> RecordStore::sendingsFrom(const QString& firstDay) {
  return retried([&]() -> std::vector<SendingRecord> {
    static const QByteArray sql =
        QByteArray("SELECT ") + SendingColumns + " FROM sendings WHERE day >= ?1 ORDER BY id";
    std::vector<SendingRecord> rows;
    eachRowFrom(sql.constData(), firstDay, [&rows](sqlite3_stmt* row) { rows.push_back(sendingAt(row)); });
    return rows;
  });
}

bool RecordStore::addCalibration(const CalibrationRecord& calibration) {
  return retried([&] { return db_ && insertCalibration(calibration); });
}

std::optional<CalibrationRecord> RecordStore::latestCalibration() {
  return retried([&]() -> std::optional<CalibrationRecord> {
    std::optional<CalibrationRecord> latest;
    eachRow(prepared("SELECT at_ms, day, median_ms, trials FROM calibrations ORDER BY at_ms DESC, id DESC "
                     "LIMIT 1"),
            [&latest](sqlite3_stmt* s) { latest = calibrationAt(s); });
    return latest;
  });
}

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
  if (!db_ || !exec("BEGIN IMMEDIATE"))
    return false;
  if (!writes()) {
    if (db_)
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  return exec("COMMIT");
}

bool RecordStore::writeCharacterMemory(std::span<const CharacterMemoryRecord> rows) {
  return retried([&] { return inTransaction([&] { return writeMemoryRows(rows); }); });
}

bool RecordStore::replaceCharacterMemory(std::span<const CharacterMemoryRecord> rows) {
  return retried([&] {
    return inTransaction([&] { return exec("DELETE FROM character_memory") && writeMemoryRows(rows); });
  });
}

std::vector<CharacterMemoryRecord> RecordStore::characterMemory() {
  return retried([&]() -> std::vector<CharacterMemoryRecord> {
    std::vector<CharacterMemoryRecord> rows;
    eachRow(prepared("SELECT character, band, stability, difficulty, last_review_day, due_day, model_version "
                     "FROM character_memory ORDER BY character, band"),
            [&rows](sqlite3_stmt* s) { rows.push_back(characterMemoryAt(s)); });
    return rows;
  });
}

std::unique_ptr<RecordStore> openForReading(const QString& path) {
  auto store = std::make_unique<RecordStore>(path);
  if (store->open() || store->failure() != Failure::ReadOnly)
    return store;
  // Writing is refused (an immutable file, a read-only mount); reading is not.
  auto reader = std::make_unique<RecordStore>(path, RecordStore::Access::ReadOnly);
  reader->open();
  return reader;
}

} // namespace lerno::record
