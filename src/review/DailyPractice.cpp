#include "review/DailyPractice.h"

#include "record/RecordStats.h"
#include "review/Grading.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <set>

namespace lerno::review {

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
  for (const auto& a : answers)
    if (record::counts(a) && a.correct && a.reactionMs)
      times.push_back(recognitionMs(*a.reactionMs, typingLatencyMs));
  return record::median(std::move(times));
}

PastPractice pastPractice(std::vector<record::AnswerRecord> answers) {
  std::erase_if(answers, [](const record::AnswerRecord& a) {
    return a.source != QLatin1String("review") || !record::counts(a);
  });
  std::sort(answers.begin(), answers.end(),
            [](const record::AnswerRecord& a, const record::AnswerRecord& b) { return a.atMs < b.atMs; });
  PastPractice past;
  for (const auto& a : answers) {
    const QDate day = record::dateOfDay(a.day);
    if (past.days.empty() || past.days.back() != day)
      past.days.push_back(day);
  }
  if (answers.empty())
    return past;
  const record::AnswerRecord& latest = answers.back();
  std::copy_if(answers.begin(), answers.end(), std::back_inserter(past.lastSession),
               [&latest](const record::AnswerRecord& a) { return a.sessionId == latest.sessionId; });
  past.charWpm = latest.charWpm;
  past.overallWpm = latest.overallWpm;
  return past;
}

int knownCount(std::span<const CharacterMemory> memories, QDate day, const MemoryParameters& w) {
  return static_cast<int>(std::count_if(memories.begin(), memories.end(),
                                        [&](const CharacterMemory& m) { return isKnown(m.clean, day, w); }));
}

DailySummary summarise(std::span<const record::AnswerRecord> answers,
                       std::span<const record::AnswerRecord> lastAnswers,
                       std::span<const CharacterMemory> memories, std::span<const QDate> practiceDays,
                       QDate today, const ReplaySettings& settings) {
  DailySummary summary;
  for (const auto& a : answers) {
    if (!record::counts(a) || std::any_of(summary.reviewed.begin(), summary.reviewed.end(),
                                          [&](const ReviewedCharacter& r) { return r.character == a.sent; }))
      continue;
    ReviewedCharacter reviewed{a.sent, std::nullopt};
    const auto memory = std::find_if(memories.begin(), memories.end(),
                                     [&](const CharacterMemory& m) { return m.character == a.sent; });
    if (memory != memories.end())
      reviewed.nextReview = dueDay(memory->clean, settings.parameters);
    summary.reviewed.push_back(reviewed);
  }
  summary.recognitionMs = medianRecognitionMs(answers, settings.typingLatencyMs);
  summary.lastRecognitionMs = medianRecognitionMs(lastAnswers, settings.typingLatencyMs);
  summary.known = knownCount(memories, today, settings.parameters);
  summary.daysInARow = daysInARow(practiceDays, today);
  return summary;
}

QStringList summaryLines(const DailySummary& summary) {
  const auto ms = [](std::optional<double> value) {
    return value ? QStringLiteral("%1 ms").arg(std::lround(*value)) : QStringLiteral("none yet");
  };
  QStringList lines;
  lines << QStringLiteral("Recognition today: %1 (last session: %2)")
               .arg(ms(summary.recognitionMs), ms(summary.lastRecognitionMs));
  lines << QStringLiteral("Characters known: %1").arg(summary.known);
  lines << QStringLiteral("Days practised in a row: %1").arg(summary.daysInARow);
  return lines;
}

} // namespace lerno::review
