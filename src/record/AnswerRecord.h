#pragma once
// What the learning record keeps: one row per judged answer of the drill and one per drill
// session. Plain data, shared by the store, the statistics and the window.
#include <QChar>
#include <QString>
#include <cstdint>
#include <optional>

namespace lerno::record {

struct AnswerRecord {
  std::int64_t sessionId = 0;
  std::int64_t atMs = 0; // UTC, milliseconds since 1970
  QString day;           // local date of atMs, "yyyy-MM-dd"
  QChar sent;            // the character sent, as in the order (lower case)
  QChar typed;           // the key typed; null when the answer time ran out
  bool timedOut = false; // no key came before the answer time ran out
  bool correct = false;
  bool stray = false;            // judged again after the answer was closed: left out of statistics
  std::optional<int> reactionMs; // from the end of the character's last tone to the key
  double charWpm = 0.0;          // words per minute
  double overallWpm = 0.0;       // words per minute
  QString method;                // "Varden" or "Koch"
};

struct SessionRecord {
  std::int64_t id = 0;
  std::int64_t startedMs = 0;          // UTC, milliseconds since 1970
  std::optional<std::int64_t> endedMs; // none while the drill runs (or if it never stopped)
  QString day;                         // local date of startedMs
  QString method;
  QString charsAtStart; // the characters in use, in order
  QString charsAtEnd;
  std::optional<int> rating; // the mastery rating shown at the end
};

// Local calendar day of a UTC moment, as stored in the `day` columns.
QString dayOf(std::int64_t atMs);

} // namespace lerno::record
