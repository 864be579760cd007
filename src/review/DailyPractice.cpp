/*
 * Plain helpers for Daily Practice: naming characters, counting the practice streak, the median
 * recognition time, finding where the learner left off from recorded answers, and building the
 * end-of-session summary and the texts the window shows. pastPractice yields the days and
 * last-session answers that summarise and daysInARow take. knownProgress gathers the figures that
 * knownProgressText words. None keeps state between calls.
 */
#include "review/DailyPractice.h"

#include "record/RecordStats.h"
#include "review/Grading.h"
#include "review/Planner.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace lerno::review {

// Only the twelve punctuation marks get a spoken word. Any other character, letters and digits
// included, is shown as itself upper-cased, so 'k' becomes "K".
QString characterName(QChar character) {
  struct Named {
    char character;
    const char* name;
  };
  static constexpr Named names[] = {{'.', "full stop"}, {',', "comma"},          {'?', "question mark"},
                                    {'/', "slash"},     {'=', "equals"},         {'+', "plus"},
                                    {'-', "hyphen"},    {'(', "bracket"},        {'\'', "apostrophe"},
                                    {':', "colon"},     {'"', "quotation mark"}, {'@', "at"}};
  for (const auto& n : names)
    if (character == QLatin1Char(n.character))
      return QString::fromLatin1(n.name);
  return QString(character.toUpper());
}

// Duplicate dates collapse in the set. Counting starts at today when it has practice, and
// otherwise at yesterday, so the streak is not shown broken before today's session. Example:
// practice on the 3rd, 4th and 5th, and today is the 6th with none yet: it counts the 5th, 4th and
// 3rd, giving 3.
int daysInARow(std::span<const QDate> practiceDays, QDate today) {
  const std::set<QDate> days(practiceDays.begin(), practiceDays.end());
  QDate day = days.count(today) ? today : today.addDays(-1);
  int count = 0;
  while (days.count(day)) {
    ++count;
    day = day.addDays(-1);
  }
  return count;
}

std::optional<double> medianRecognitionMs(std::span<const record::AnswerRecord> answers,
                                          double typingLatencyMs) {
  std::vector<double> times;
  // Only counted right answers that carry a reaction time are used. recognitionMs takes the typing
  // latency off each one before the median.
  for (const auto& a : answers)
    if (record::counts(a) && a.correct && a.reactionMs)
      times.push_back(recognitionMs(*a.reactionMs, typingLatencyMs));
  return record::median(std::move(times));
}

PastPractice pastPractice(std::vector<record::AnswerRecord> answers) {
  // The parameter is taken by value, so this filter and the sort below work on the function's own
  // copy.
  std::erase_if(answers, [](const record::AnswerRecord& a) {
    return a.source != QLatin1String("review") || !record::counts(a);
  });
  // Sorted by time so the days come out oldest first and the last element is the newest answer.
  std::sort(answers.begin(), answers.end(),
            [](const record::AnswerRecord& a, const record::AnswerRecord& b) { return a.atMs < b.atMs; });
  PastPractice past;
  for (const auto& a : answers) {
    const QDate day = record::dateOfDay(a.day);
    // Because the answers are sorted, answers on the same day sit together and give a single
    // entry.
    if (past.days.empty() || past.days.back() != day)
      past.days.push_back(day);
  }
  if (answers.empty())
    return past;
  // The latest session is the one holding the newest answer. All of its counted answers are
  // copied, in time order.
  const record::AnswerRecord& latest = answers.back();
  std::copy_if(answers.begin(), answers.end(), std::back_inserter(past.lastSession),
               [&latest](const record::AnswerRecord& a) { return a.sessionId == latest.sessionId; });
  return past;
}

int knownCount(std::span<const CharacterMemory> memories, QDate day, const MemoryParameters& w) {
  return static_cast<int>(std::count_if(memories.begin(), memories.end(),
                                        [&](const CharacterMemory& m) { return isKnown(m.clean, day, w); }));
}

DailySummary summarise(std::span<const record::AnswerRecord> answers,
                       std::span<const record::AnswerRecord> lastAnswers,
                       std::span<const CharacterMemory> memories, std::span<const QDate> practiceDays,
                       QDate today, const QString& order, const ReplaySettings& settings) {
  DailySummary summary;
  // Each sent character is listed once, in the order first asked. Answers that do not count are
  // skipped, so a character met only through them is left out.
  for (const auto& a : answers) {
    if (!record::counts(a) || std::any_of(summary.reviewed.begin(), summary.reviewed.end(),
                                          [&](const ReviewedCharacter& r) { return r.character == a.sent; }))
      continue;
    ReviewedCharacter reviewed{a.sent, std::nullopt};
    const auto memory = std::find_if(memories.begin(), memories.end(),
                                     [&](const CharacterMemory& m) { return m.character == a.sent; });
    // A character with no memory keeps an empty next review, and the summary table leaves its cell
    // blank.
    if (memory != memories.end())
      reviewed.nextReview = dueDay(memory->clean, settings.parameters);
    summary.reviewed.push_back(reviewed);
  }
  summary.recognitionMs = medianRecognitionMs(answers, settings.typingLatencyMs);
  summary.lastRecognitionMs = medianRecognitionMs(lastAnswers, settings.typingLatencyMs);
  // True when the previous session has any counted answer, right or wrong. This lets summaryLines
  // tell "no right answers" apart from "none yet".
  summary.lastSessionAnswered = std::any_of(lastAnswers.begin(), lastAnswers.end(), record::counts);
  summary.known = knownCount(memories, today, settings.parameters);
  summary.inOrder = static_cast<int>(order.size());
  summary.daysInARow = daysInARow(practiceDays, today);
  return summary;
}

QStringList summaryLines(const DailySummary& summary) {
  // A session whose answers were all wrong has no recognition time, but it was there.
  const auto ms = [](std::optional<double> value, bool answered) {
    return value      ? QStringLiteral("%1 ms").arg(std::lround(*value))
           : answered ? QStringLiteral("no right answers")
                      : QStringLiteral("none yet");
  };
  QStringList lines;
  lines << QStringLiteral("Recognition today: %1 (last session: %2)")
               .arg(ms(summary.recognitionMs, true), ms(summary.lastRecognitionMs, summary.lastSessionAnswered));
  lines << knownLine(summary.known, summary.inOrder);
  lines << QStringLiteral("Days practised in a row: %1").arg(summary.daysInARow);
  return lines;
}

QString knownLine(int known, int inOrder) {
  return QStringLiteral("Characters known: %1 of %2").arg(known).arg(inOrder);
}

KnownProgress knownProgress(const CharacterMemory& memory, QDate day, double charWpm,
                            const ReplaySettings& settings) {
  KnownProgress p;
  p.character = memory.character;
  p.known = isKnown(memory.clean, day, settings.parameters);
  p.right = memory.clean.accuracy.right();
  p.answered = memory.clean.accuracy.count();
  p.accurate = isAccurate(memory.clean);
  // Recognition is kept in dits, and the dit length at the current speed turns it into
  // milliseconds. The same memory therefore reads differently at another speed, and so does the
  // limit of GoodWithinDits dits.
  const double dit = ditMs(charWpm);
  if (const auto dits = memory.clean.recent.median())
    p.recognitionMs = *dits * dit;
  p.knownWithinMs = GoodWithinDits * dit;
  return p;
}

QString knownProgressText(const KnownProgress& p) {
  const QString name = characterName(p.character);
  if (p.known)
    return QStringLiteral("%1: known").arg(name);
  const QString limit = QStringLiteral("known within %1 ms").arg(std::lround(p.knownWithinMs));
  // Example: right 7, answered 10, not accurate, median 310 ms, limit 200 ms gives "K: 7 of 10
  // right, 310 ms; known within 200 ms". With no median, the milliseconds part is left out.
  const QString answers = p.answered == 0 ? QStringLiteral("no answers yet")
                          : QStringLiteral("%1 of %2 right%3")
                                .arg(p.right)
                                .arg(p.answered)
                                .arg(p.accurate ? QStringLiteral(" (accurate)") : QString());
  if (!p.recognitionMs)
    return QStringLiteral("%1: %2; %3").arg(name, answers, limit);
  return QStringLiteral("%1: %2, %3 ms; %4").arg(name, answers).arg(std::lround(*p.recognitionMs)).arg(limit);
}

QString sessionProgressText(std::uint32_t msLeft, int done, int right) {
  // Example: 60001 ms left rounds up to 61 s and shows "1:01"; 0 ms shows "0:00".
  const std::uint32_t seconds = (msLeft + 999) / 1000; // 0:01 until the very end
  return QStringLiteral("Time left %1:%2 · %3 done, %4 right")
      .arg(seconds / 60)
      .arg(seconds % 60, 2, 10, QLatin1Char('0'))
      .arg(done)
      .arg(right);
}

QString dailyMethod(const std::optional<QString>& lastSessionMethod, const QString& mainWindowMethod) {
  // Only these two method names are carried over from the last session. Any other stored value, or
  // no session, falls back to the main window's method.
  if (lastSessionMethod && (*lastSessionMethod == QLatin1String("Varden") || *lastSessionMethod == QLatin1String("Koch")))
    return *lastSessionMethod;
  return mainWindowMethod;
}

QString orderChangeQuestion(const QString& toMethod, std::span<const CharacterMemory> memories,
                            const QString& toOrder) {
  QString met;
  // The met characters' names, separated by single spaces, in the order the memories are held.
  for (const auto& m : memories)
    met += (met.isEmpty() ? QString() : QStringLiteral(" ")) + characterName(m.character);
  const auto next = nextNewCharacter(toOrder, memories);
  const QString comesNext =
      next ? QStringLiteral("New characters then come in the %1 order, %2 first.").arg(toMethod, characterName(*next))
           : QStringLiteral("Every character of the %1 order has been met.").arg(toMethod);
  // With nothing met, only the question and what comes next are asked; otherwise the count and the
  // names of the met characters are added.
  if (memories.empty())
    return QStringLiteral("Follow the %1 order in Daily Practice from now on? %2").arg(toMethod, comesNext);
  return QStringLiteral("Follow the %1 order in Daily Practice from now on? The %2 characters you have met "
                        "(%3) stay in your practice, with everything you have learnt of them. %4")
      .arg(toMethod)
      .arg(memories.size())
      .arg(met, comesNext);
}

} // namespace lerno::review
