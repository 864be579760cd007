/*
 * Reads the learning record for the statistics, the memory model and the practice windows. Most
 * public reads wrap their query in retried(), so damage it meets is mended and the query run once
 * more, and each builds its SQL once in a static. Rows pass through eachRow(), which steps the
 * statement prepared() gives, hands each row to a visitor and resets the statement so it can be
 * used again; the rows helpers turn a row into a record.
 */
#include "record/RecordRows.h"

// The store's reads: every query the statistics, the memory model and the practice windows
// make.
#include "review/ReviewAnswer.h"

#include <limits>

namespace lerno::record {

using namespace rows;

// A null statement means prepared() failed, so nothing is stepped. Any code but SQLITE_DONE after
// the rows, a busy or damaged file say, goes to fail(), whose answer is returned.
bool RecordStore::eachRow(sqlite3_stmt* s, const std::function<void(sqlite3_stmt*)>& visit) {
  if (!s)
    return false;
  int rc = 0;
  while ((rc = sqlite3_step(s)) == SQLITE_ROW)
    visit(s);
  // Reset on success and on error alike, so the next caller finds the statement ready;
  // sqlite3_reset keeps the values bound to it until they are bound again.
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
    // AnswerColumns brings the select list and the FROM with the alias a, so only the filter
    // follows: ?1 is the character as text, ?2 caps the count, newest at_ms first.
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

// Only wrong answers that were neither stray keys nor timed out are read, and only sent and typed
// are filled in; every other field keeps AnswerRecord's default.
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
    // ?1 is set to the empty string first because a reset keeps the last call's binding: without
    // it, lastSession() after lastSessionOf("copy") would still filter by "copy". Empty text makes
    // ?1 = '' true, so any session matches; a source replaces it.
    sqlite3_bind_text(s, 1, "", 0, SQLITE_STATIC);
    if (!source.isEmpty())
      bindText(s, 1, source);
    std::optional<SessionRecord> last;
    // One step suffices under LIMIT 1: SQLITE_ROW gives the session with the highest id,
    // SQLITE_DONE none, and any other code goes to fail() with nullopt returned.
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
      last = sessionAt(s);
    sqlite3_reset(s);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
      fail(rc);
    return last;
  });
}

std::optional<std::int64_t> RecordStore::lastAnswerId() {
  return retried([&]() -> std::optional<std::int64_t> {
    std::optional<std::int64_t> last;
    // coalesce turns an empty table into one row of 0, so nullopt means only that the query
    // failed.
    if (!eachRow(prepared("SELECT coalesce(max(id), 0) FROM answers"),
                 [&last](sqlite3_stmt* s) { last = sqlite3_column_int64(s, 0); }))
      return std::nullopt;
    return last;
  });
}

bool RecordStore::forEachAnswer(const std::function<void(const AnswerRecord&)>& visit) {
  // Not run through retried(): damage met here is not mended and tried again by this call, and the
  // visitor has already seen every row read before it.
  static const QByteArray sql = QByteArray("SELECT ") + AnswerColumns + " ORDER BY a.id";
  return eachRow(prepared(sql.constData()), [&visit](sqlite3_stmt* s) { visit(answerAt(s)); });
}

bool RecordStore::forEachReviewAnswer(const std::function<void(const review::ReviewAnswer&)>& visit,
                                      std::optional<std::int64_t> throughId) {
  sqlite3_stmt* statement = prepared(ReviewAnswerColumns);
  if (!statement)
    return false;
  // ReviewAnswerColumns is a whole statement whose ?1 is the last id let through; with no
  // throughId, the largest int64 lets every answer through.
  sqlite3_bind_int64(statement, 1, throughId.value_or(std::numeric_limits<std::int64_t>::max()));
  // Answers come in day order: a day is parsed only when it changes.
  QByteArray dayText;
  QDate day;
  // Column 1 is the day's text, compared as bytes with the last one, so a thousand answers of one
  // day parse the date once. Rows for which reviewAnswerOf() gives nothing are not visited.
  return eachRow(statement, [&](sqlite3_stmt* s) {
    const QUtf8StringView text = columnUtf8(s, 1);
    if (QByteArrayView(text.data(), text.size()) != dayText) {
      dayText = QByteArray(text.data(), text.size());
      day = dateOfDay(QString::fromUtf8(dayText));
    }
    if (const auto answer = review::reviewAnswerOf(reviewAnswerAt(s, day)))
      visit(*answer);
  });
}

std::vector<CopyRecord> RecordStore::copiesFrom(const QString& firstDay) {
  return retried([&]() -> std::vector<CopyRecord> {
    static const QByteArray sql = QByteArray("SELECT ") + CopyColumns + " FROM copies WHERE day >= ?1 ORDER BY id";
    std::vector<CopyRecord> rows;
    eachRowFrom(sql.constData(), firstDay, [&rows](sqlite3_stmt* row) { rows.push_back(copyAt(row)); });
    return rows;
  });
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

std::optional<CalibrationRecord> RecordStore::latestCalibration() {
  return retried([&]() -> std::optional<CalibrationRecord> {
    std::optional<CalibrationRecord> latest;
    // Ties on at_ms go to the higher id, the row inserted later.
    eachRow(prepared("SELECT at_ms, day, median_ms, trials FROM calibrations ORDER BY at_ms DESC, id DESC "
                     "LIMIT 1"),
            [&latest](sqlite3_stmt* s) { latest = calibrationAt(s); });
    return latest;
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

} // namespace lerno::record
