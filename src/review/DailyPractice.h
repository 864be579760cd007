#pragma once
// The rules of a Daily Practice session that are not the planner's: how long things last,
// what a character is called, and the summary at the end. Plain functions over plain data.
#include "record/AnswerRecord.h"
#include "review/CharacterMemory.h"

#include <QDate>
#include <QString>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace lerno::review {

inline constexpr int DefaultSessionMinutes = 5;
inline constexpr int MaxSessionMinutes = 60;
// Time to answer after the last tone; then the character is shown.
inline constexpr int DailyAnswerMs = 5000;
// How long a right answer stays shown before the next character: briefly, since the learner
// knows what they typed, and recognition speeds up with the number of answers heard.
inline constexpr int ShowAnswerMs = 150;
// A new character is played this many times, its name said each time, before it is asked.
inline constexpr int IntroducePlays = 3;

// The name a character is spoken and shown by ("K", "full stop", "question mark").
QString characterName(QChar character);

// Consecutive days up to today (or up to yesterday, when today has none yet) with practice.
int daysInARow(std::span<const QDate> practiceDays, QDate today);

// Median recognition (reaction less typing latency) of the right answers that have a
// reaction time; none without any.
std::optional<double> medianRecognitionMs(std::span<const record::AnswerRecord> answers,
                                          double typingLatencyMs);

// Where the learner left off in Daily Practice, from its recorded answers.
struct PastPractice {
  std::vector<QDate> days;                       // the days practised, oldest first
  std::vector<record::AnswerRecord> lastSession; // the latest session's answers
};
// From answers of any source, in any order; only Daily Practice's that count are read.
PastPractice pastPractice(std::vector<record::AnswerRecord> answers);

// Characters known on `day` (clean band).
int knownCount(std::span<const CharacterMemory> memories, QDate day,
               const MemoryParameters& w = DefaultMemoryParameters);

struct ReviewedCharacter {
  QChar character;
  std::optional<QDate> nextReview; // none when it has no memory yet
  bool operator==(const ReviewedCharacter&) const = default;
};

struct DailySummary {
  std::vector<ReviewedCharacter> reviewed; // in the order first asked
  std::optional<double> recognitionMs;     // this session's median
  std::optional<double> lastRecognitionMs; // the previous Daily Practice session's
  bool lastSessionAnswered = false;        // there was one, with answers (right or not)
  int known = 0;
  int inOrder = 0; // characters in the order followed
  int daysInARow = 0;
};

// `answers`: this session's; `lastAnswers`: the previous session's; `practiceDays`: the
// days of every Daily Practice session, this one included; `order`: the order followed.
DailySummary summarise(std::span<const record::AnswerRecord> answers,
                       std::span<const record::AnswerRecord> lastAnswers,
                       std::span<const CharacterMemory> memories, std::span<const QDate> practiceDays,
                       QDate today, const QString& order, const ReplaySettings& settings);

// The summary as lines of text, for the window and for a screen reader alike.
QStringList summaryLines(const DailySummary& summary);

// "Characters known: 6 of 40".
QString knownLine(int known, int inOrder);

// How far a character is from "known", as the learner is told while practising it: how many
// of its latest answers were right (accurate enough lets the next character come), and the
// median recognition of its latest right answers against the limit, at the speed practised now.
struct KnownProgress {
  QChar character;
  bool known = false;
  int right = 0;                       // of the latest answers, up to KnownRightAnswers
  int answered = 0;                    // the latest answers counted
  bool accurate = false;               // as the planner's gate for a new character judges it
  std::optional<double> recognitionMs; // median of the latest right answers; none without any
  double knownWithinMs = 0;            // the limit at charWpm
  bool operator==(const KnownProgress&) const = default;
};
KnownProgress knownProgress(const CharacterMemory& memory, QDate day, double charWpm,
                            const ReplaySettings& settings);
// "K: 7 of 10 right, 310 ms; known within 200 ms", "K: 9 of 10 right (accurate), ..." or
// "K: known".
QString knownProgressText(const KnownProgress& progress);

// While a session runs: "Time left 4:12 · 14 done, 11 right".
QString sessionProgressText(std::uint32_t msLeft, int done, int right);

// The order a session follows: the method kept with the last Daily Practice session
// ("Varden" or "Koch"); before any, the main window's choice.
QString dailyMethod(const std::optional<QString>& lastSessionMethod, const QString& mainWindowMethod);
// What changing the order does to the characters met, asked before it is changed.
QString orderChangeQuestion(const QString& toMethod, std::span<const CharacterMemory> memories,
                            const QString& toOrder);

} // namespace lerno::review
