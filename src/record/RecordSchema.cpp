#include "record/RecordRows.h"

// The record's tables, each version's upgrade, and how an older record that cannot be
// upgraded is read as it stands.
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

} // namespace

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

} // namespace lerno::record
