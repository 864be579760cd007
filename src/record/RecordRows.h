#pragma once
// How the record's rows map to its plain data: the column lists, binding values to
// statements and reading them back. Shared by the store's files; nothing outside the store
// includes it.
#include "record/RecordStore.h"

#include <QByteArray>
#include <QUtf8StringView>
#include <sqlite3.h>

namespace lerno::review {
struct RecordedAnswerView;
}

namespace lerno::record {

// Runs a call, and once more when it found damage that could be mended.
template <class Call> auto RecordStore::retried(Call call) -> decltype(call()) {
  const int before = recoveries_;
  auto result = call();
  if (recoveries_ != before && openFile())
    result = call();
  return result;
}

namespace rows {

// The method is the session's: it cannot change during a drill.
inline constexpr const char* AnswerColumns =
    "a.session_id, a.at_ms, a.day, a.sent, a.typed, a.timed_out, a.correct, a.stray, a.reaction_ms, "
    "a.char_wpm, a.overall_wpm, a.source, a.snr_db, a.fading, a.interference, a.filter_hz, s.method "
    "FROM answers a JOIN sessions s ON s.id = a.session_id";
// Only what the memory model reads, without the session: a replay of the whole record, up to
// the answer bound to ?1.
inline constexpr const char* ReviewAnswerColumns =
    "SELECT stray, day, sent, correct, timed_out, reaction_ms, char_wpm, source, snr_db, fading, "
    "interference, filter_hz FROM answers WHERE id <= ?1 ORDER BY id";
inline constexpr const char* SessionColumns =
    "id, started_ms, ended_ms, day, method, chars_at_start, chars_at_end, rating, source";
// The columns of copies and sendings after their id, in the order the functions below read
// and bind them.
inline constexpr const char* CopyColumns =
    "session_id, at_ms, day, material, sent, typed, distance, score, char_wpm, overall_wpm, snr_db, fading, "
    "interference, filter_hz, repeats";
inline constexpr const char* SendingColumns =
    "session_id, at_ms, day, target, decoded, wpm, dah_dit_ratio, element_gap, character_gap, word_gap, "
    "dit_spread, dah_spread, element_gap_spread, character_gap_spread, word_gap_spread, rating";

void bindText(sqlite3_stmt* s, int index, const QString& text);
void bindOptional(sqlite3_stmt* s, int index, std::optional<std::int64_t> value);
void bindOptionalReal(sqlite3_stmt* s, int index, std::optional<double> value);
// Empty text is kept as NULL.
void bindOptionalText(sqlite3_stmt* s, int index, const QString& text);
void bindOptionalChar(sqlite3_stmt* s, int index, QChar c);
QString columnText(sqlite3_stmt* s, int index);
// A text column as it stands, without a copy: valid until the next step.
QUtf8StringView columnUtf8(sqlite3_stmt* s, int index);
QChar columnChar(sqlite3_stmt* s, int index);
std::optional<std::int64_t> columnOptional(sqlite3_stmt* s, int index);
std::optional<double> columnOptionalReal(sqlite3_stmt* s, int index);

// The answer columns from column `first` on, the method last.
AnswerRecord answerAt(sqlite3_stmt* s, int first = 0);
// A row of ReviewAnswerColumns, its day already read; its texts are valid until the next step.
review::RecordedAnswerView reviewAnswerAt(sqlite3_stmt* s, QDate day);
CalibrationRecord calibrationAt(sqlite3_stmt* s, int first = 0);
CharacterMemoryRecord characterMemoryAt(sqlite3_stmt* s);
SessionRecord sessionAt(sqlite3_stmt* s);
CopyRecord copyAt(sqlite3_stmt* s, int first = 0);
SendingRecord sendingAt(sqlite3_stmt* s, int first = 0);

// "?1, ?2, ..., ?n"
QByteArray placeholders(int n);
// Runs a statement to its end and leaves it ready for the next use.
int stepToEnd(sqlite3_stmt* s);

// Runs the writes in one transaction: rolled back when one of them or the COMMIT fails, so
// that no failure leaves the file locked. `fail` is told a failed BEGIN or COMMIT. `db` is read
// anew after the writes: a write that found damage may have closed the connection (null).
bool inTransaction(sqlite3* const& db, const std::function<bool()>& writes, const std::function<bool(int)>& fail);

} // namespace rows
} // namespace lerno::record
