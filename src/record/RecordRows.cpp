/*
 * Converts between the record's plain data and SQLite statements: binders put values into numbered
 * parameters, and readers take columns back out. The *At functions read a whole row from a given
 * column on, so the same reader serves queries that put an id or other columns first. Optional
 * values travel as NULL, and empty text is stored as NULL too. Views from columnUtf8 and
 * reviewAnswerAt point into SQLite's row and last only until the statement steps again.
 * inTransaction wraps a batch of writes so that any failure ends with the transaction closed.
 */
#include "record/RecordRows.h"

#include "review/ReviewAnswer.h"

namespace lerno::record::rows {

void bindText(sqlite3_stmt* s, int index, const QString& text) {
  const QByteArray utf8 = text.toUtf8();
  // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because utf8 is freed on return.
  // The explicit size keeps an embedded NUL from cutting the text short.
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
  // A null and an empty QString are stored alike, and columnText reads either back as a null
  // QString.
  if (text.isEmpty())
    sqlite3_bind_null(s, index);
  else
    bindText(s, index, text);
}
void bindOptionalChar(sqlite3_stmt* s, int index, QChar c) {
  // A null QChar becomes empty text and so NULL.
  bindOptionalText(s, index, c.isNull() ? QString() : QString(c));
}
QString columnText(sqlite3_stmt* s, int index) {
  // A NULL column gives a null pointer and so a null QString. The byte count is asked for after
  // the text, so it counts the UTF-8 form just made.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return text ? QString::fromUtf8(text, sqlite3_column_bytes(s, index)) : QString();
}
// A text column as it stands, without a copy: valid until the next step.
QUtf8StringView columnUtf8(sqlite3_stmt* s, int index) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, index));
  return text ? QUtf8StringView(text, sqlite3_column_bytes(s, index)) : QUtf8StringView();
}
// The fast path takes a leading byte that passes its test as the whole character. Anything else is
// decoded in full.
QChar columnChar(sqlite3_stmt* s, int index) {
  // Characters are mostly plain ASCII, which needs no decoding.
  if (const QUtf8StringView utf8 = columnUtf8(s, index); !utf8.isEmpty() && utf8.front() > 0)
    return QChar(char16_t(utf8.front()));
  // NULL or empty text gives a null QChar, and by that the rebuild drops an answer with no sent
  // character. Otherwise the first UTF-16 unit is kept.
  const QString text = columnText(s, index);
  return text.isEmpty() ? QChar() : text.at(0);
}
std::optional<std::int64_t> columnOptional(sqlite3_stmt* s, int index) {
  // The type is checked first because sqlite3_column_int64 reads NULL as 0, which would look like
  // a real zero.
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
AnswerRecord answerAt(sqlite3_stmt* s, int first) {
  // first lets a caller skip leading columns: the rebuild passes 1 to skip the id.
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
  // Only AnswerColumns queries end with s.method. The rebuild's query stops at filter_hz, so
  // method keeps its default there.
  if (first + 16 < sqlite3_column_count(s))
    a.method = columnText(s, first + 16);
  return a;
}
// A row of ReviewAnswerColumns, its day already read; its texts are valid until the next step.
review::RecordedAnswerView reviewAnswerAt(sqlite3_stmt* s, QDate day) {
  // Reads the fixed positions of ReviewAnswerColumns. Column 1, the day, is skipped because the
  // caller has parsed it already.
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

CalibrationRecord calibrationAt(sqlite3_stmt* s, int first) {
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

// The column order is that of SessionColumns, with source at 8. The rebuild selects the same
// order, putting the text 'drill' where a record has no source column.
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
// "?1, ?2, ..., ?n"
QByteArray placeholders(int n) {
  // n = 3 gives "?1, ?2, ?3", and n = 0 gives empty text.
  QByteArray list;
  for (int i = 1; i <= n; ++i)
    list += (i > 1 ? ", ?" : "?") + QByteArray::number(i);
  return list;
}

CopyRecord copyAt(sqlite3_stmt* s, int first) {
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

SendingRecord sendingAt(sqlite3_stmt* s, int first) {
  SendingRecord r;
  r.sessionId = sqlite3_column_int64(s, first);
  r.atMs = sqlite3_column_int64(s, first + 1);
  r.day = columnText(s, first + 2);
  r.target = columnText(s, first + 3);
  r.decoded = columnText(s, first + 4);
  r.wpm = sqlite3_column_double(s, first + 5);
  // The nine optional figures follow wpm at offsets 6 to 14 in the order of SendingColumns, so the
  // array and the column list must change together. The rating at 15 comes after them.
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
  // The last code is returned: SQLITE_DONE when every step succeeded, otherwise the error. The
  // reset lets the statement be bound again.
  int rc = sqlite3_step(s);
  while (rc == SQLITE_ROW)
    rc = sqlite3_step(s);
  sqlite3_reset(s);
  return rc;
}

// db is a reference to the pointer, so the rollback check after the writes sees a connection they
// closed.
bool inTransaction(sqlite3* const& db, const std::function<bool()>& writes, const std::function<bool(int)>& fail) {
  const auto rolledBack = [&db] {
    // A failed COMMIT (a full disk, say) may leave the transaction open, and with it the write
    // lock that every other connection to the file waits for.
    if (db && sqlite3_get_autocommit(db) == 0)
      sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  };
  if (!db)
    return false;
  // BEGIN IMMEDIATE takes the write lock at once. A failure here is passed to fail, and its answer
  // becomes the result.
  if (const int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); rc != SQLITE_OK)
    return fail(rc);
  // A failed write is not passed to fail: the transaction is rolled back and false is returned.
  if (!writes())
    return rolledBack();
  if (const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK) {
    // The rollback comes first, so fail is told the COMMIT's code only once the lock is released.
    rolledBack();
    return fail(rc);
  }
  return true;
}

} // namespace lerno::record::rows
