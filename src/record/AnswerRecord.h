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
  QString source = QStringLiteral("drill"); // the mode: "drill", "review", "copy" or "sending"
};

// One item of copy practice: what was sent, what the learner typed, and how well it matched.
struct CopyRecord {
  std::int64_t sessionId = 0;
  std::int64_t atMs = 0; // UTC, milliseconds since 1970
  QString day;           // local date of atMs
  QString material;      // "Words", "Callsigns", "QSO Phrases", "Sentences" or "My List"
  QString sent;
  QString typed;
  int distance = 0; // edits between the two
  double score = 0; // 0 to 100
  double charWpm = 0.0;
  double overallWpm = 0.0;
  RecordedConditions conditions;
  int repeats = 0; // times the item was played again
  bool operator==(const CopyRecord&) const = default;
};

// One word of sending practice: what was to be sent, what was decoded, and its timing.
// Spans are in dits; spreads are coefficients of variation. A figure that could not be
// measured (no dah, a single character) is empty.
struct SendingRecord {
  std::int64_t sessionId = 0;
  std::int64_t atMs = 0; // UTC, milliseconds since 1970
  QString day;           // local date of atMs
  QString target;
  QString decoded;
  double wpm = 0.0; // the measured speed
  std::optional<double> dahDitRatio;
  std::optional<double> elementGap;
  std::optional<double> characterGap;
  std::optional<double> wordGap;
  std::optional<double> ditSpread;
  std::optional<double> dahSpread;
  std::optional<double> elementGapSpread;
  std::optional<double> characterGapSpread;
  std::optional<double> wordGapSpread;
  int rating = 0; // fist rating, 0 to 100
  bool operator==(const SendingRecord&) const = default;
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
