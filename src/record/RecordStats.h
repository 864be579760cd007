#pragma once
// The statistics of the learning record as plain functions of rows: accuracy, reaction
// times, trends, confusions, progress over days, and how weak each character is.
#include "material/Callsigns.h"
#include "platform/Random.h"
#include "record/AnswerRecord.h"

#include <QString>
#include <span>
#include <vector>

namespace lerno::record {

// Middle value (mean of the two middle ones for an even count); none for no values.
std::optional<double> median(std::vector<double> values);

// Rows that count as answers: stray keys are left out.
bool counts(const AnswerRecord& answer);

// Share of right answers among the counted rows, 0 to 1; none without any.
std::optional<double> accuracy(std::span<const AnswerRecord> answers);

// Median reaction of the right answers, in milliseconds and in dit lengths at the
// character speed each was sent at (a dit is 1200 / wpm milliseconds).
struct Reaction {
  std::optional<double> ms;
  std::optional<double> dits;
};
Reaction medianReaction(std::span<const AnswerRecord> answers);

enum class Trend { Unknown, Better, Same, Worse };
QString trendName(Trend trend);
constexpr std::int64_t DayMs = 24 * 60 * 60 * 1000;
constexpr int TrendMinimumAnswers = 5; // in each week, or the trend is unknown
constexpr double TrendMargin = 0.05;   // accuracy change that counts as a change
// Accuracy of the last 7 days against the 7 days before, for one character's rows.
Trend trendOf(std::span<const AnswerRecord> answers, std::int64_t nowMs);

struct CharacterTotals {
  QChar character;
  int answers = 0;
  int correct = 0;
};

// A character's figures from the memory model.
struct MemoryColumns {
  std::optional<double> recall;        // clean band, tomorrow, 0 to 1; none before a review
  std::optional<QDate> nextReview;     // today when it is due already
  std::optional<double> recognitionMs; // median of the latest right clean answers, typing taken away
  std::optional<double> recallInNoise; // adverse band, tomorrow; none when never heard in noise
  bool operator==(const MemoryColumns&) const = default;
};

struct CharacterStats {
  QChar character;
  int answers = 0;                      // counted answers, all time
  std::optional<double> recentAccuracy; // last RecentAnswers answers
  std::optional<double> overallAccuracy;
  Reaction reaction;
  Trend trend = Trend::Unknown;
  MemoryColumns memory;
};
constexpr int RecentAnswers = 20;
// recent: the character's latest rows, newest first (at least RecentAnswers counted ones
// when there are so many); window: its rows of the last 14 days.
CharacterStats characterStats(const CharacterTotals& totals, std::span<const AnswerRecord> recent,
                              std::span<const AnswerRecord> window, std::int64_t nowMs);

struct Confusion {
  QChar sent;
  QChar typed;
  int count = 0;
};
// The pairs most often mistaken (wrong keys of counted rows), most frequent first; ties
// by sent then typed character, so the list is stable.
std::vector<Confusion> confusions(std::span<const AnswerRecord> answers, int top);

struct DayProgress {
  QString day;
  double minutes = 0.0; // practice time
  std::optional<double> accuracy;
  std::optional<double> medianReactionMs;
  std::optional<int> known = {};         // characters known at the end of the day; none until worked out
  std::optional<double> copyScore = {};  // mean item score of copy practice, 0 to 100
  std::optional<double> sendingWpm = {}; // mean measured speed of the words sent
  std::optional<double> fistRating = {}; // mean fist rating of the words sent, 0 to 100
};
// One entry per day from firstDay to lastDay ("yyyy-MM-dd", both included), in order.
// Practice time is the length of the sessions started that day (a session never stopped
// lasts until its last answer).
std::vector<DayProgress> progressByDay(std::span<const AnswerRecord> answers,
                                       std::span<const SessionRecord> sessions, const QString& firstDay,
                                       const QString& lastDay);
// Adds each day's copy score and sending speed and rating to the days progressByDay gave.
void addCopyAndSending(std::vector<DayProgress>& days, std::span<const CopyRecord> copies,
                       std::span<const SendingRecord> sendings);
// What a screen reader says for the chart: one sentence per day.
QString describeProgress(std::span<const DayProgress> days);

// A character of sending practice's targets and how often it came out wrong: its word's
// decoded text aligned with the target as copy practice aligns a copy.
struct SendingMistake {
  QChar character;   // as in the target, upper case
  int sent = 0;      // times it was in a target
  int wrong = 0;     // times it was missed or decoded as another
  QChar mostOftenAs; // its most frequent wrong decoding; null when missed more often
};
// The characters sent wrong at least once, most often wrong first (ties by character).
std::vector<SendingMistake> sendingMistakes(std::span<const SendingRecord> sendings);

// How weak a character is, for the weak-characters practice: low recent accuracy and slow
// reactions raise it; a character never answered counts as weak as one always missed.
double weakness(const CharacterStats& stats);
// How often each character should come up in generated material (callsigns): the usual
// share for one never missed or not yet answered, up to 1 + WeakCharacterBoost times it for
// one missed every time; a few answers move it little. Letters count for both cases.
constexpr double WeakCharacterBoost = 3.0;
constexpr double WeakCharacterPrior = 5.0; // answers that a character's misses are weighed against besides its own
CharacterWeights weakCharacterWeights(std::span<const CharacterTotals> totals);

// Five-character groups drawn from the characters, each drawn with a probability
// proportional to its weight.
constexpr int WeakGroupCount = 12;
QString weightedGroups(const QString& characters, std::span<const double> weights, int groups,
                       const DrawSource& draw);

// The answers as CSV (RFC 4180): a header line, then one line per answer, CRLF ends.
QString csvHeader();
QString csvLine(const AnswerRecord& answer);

} // namespace lerno::record
