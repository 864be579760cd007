#pragma once
// What the learning record keeps: one row per judged answer and one per drill session, the
// typing-latency calibrations and the cache of each character's memory. Plain data, shared
// by the store, the statistics and the windows.
#include <QChar>
#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>

namespace lerno {
struct ConditionSettings;
}

namespace lerno::record {

// The band conditions in force when an answer was given; each empty when it was off.
struct RecordedConditions {
  std::optional<double> snrDb;    // noise: signal-to-noise ratio, dB
  QString fading;                 // "<depth> dB, <period> s"
  QString interference;           // "<offset> Hz, <speed> wpm, <level> dB" (offset signed)
  std::optional<double> filterHz; // the receiver filter's width
  bool operator==(const RecordedConditions&) const = default;
};
RecordedConditions recordedConditions(const ConditionSettings& settings);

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
  QString source = QStringLiteral("drill"); // the mode: "drill", "review", "copy" or "sending"
  RecordedConditions conditions;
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

// One typing-latency calibration: the median of its trials.
struct CalibrationRecord {
  std::int64_t atMs = 0; // UTC, milliseconds since 1970
  QString day;           // local date of atMs
  double medianMs = 0;
  int trials = 0;
  bool operator==(const CalibrationRecord&) const = default;
};

// The cached memory of one character in one kind of band, as the memory model left it.
struct CharacterMemoryRecord {
  QChar character;
  QString band;         // "clean", or "adverse" (noise, fading or interference)
  double stability = 0; // days
  double difficulty = 0;
  QString lastReviewDay;
  QString dueDay;
  int modelVersion = 0;
  bool operator==(const CharacterMemoryRecord&) const = default;
};

// A date as stored in the `day` columns.
QString dayText(QDate date);
// Local calendar day of a UTC moment, as stored in the `day` columns.
QString dayOf(std::int64_t atMs);
// A stored `day` as a date; invalid when it is none.
QDate dateOfDay(QStringView day);

} // namespace lerno::record
