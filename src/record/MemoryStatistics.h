#pragma once
// The statistics that come from the memory model: each character's recall today, its next
// review, how fast it is recognised and its recall in noise, and how many characters were
// known on each day of the progress chart. One pass over the answers in the order they were
// given, as the model itself replays them.
#include "record/RecordStats.h"
#include "review/CharacterMemory.h"

#include <QDate>
#include <map>
#include <optional>
#include <vector>

namespace lerno::record {

struct MemoryFigures {
  std::map<QChar, MemoryColumns> columns; // every character answered
  std::vector<int> knownPerDay;           // from the first chart day to today, in order
};

class MemoryStatistics {
public:
  MemoryStatistics(const review::ReplaySettings& settings, QDate firstChartDay, QDate today);
  // One answer more, in the order they were given.
  void add(const review::ReviewAnswer& answer);
  // The figures once every answer is in; the statistics are spent.
  MemoryFigures take();

private:
  // Counts the known characters of each chart day before `day`, as the answers so far left them.
  void closeDaysBefore(QDate day);

  review::ReplaySettings settings_;
  QDate nextChartDay_;
  QDate today_;
  review::MemoryReplay replay_;
  // The recognition times of the latest right clean answers, in milliseconds: the answers
  // "known" judges by, in the unit the table shows.
  std::map<QChar, review::RecentRecognition> recognitionMs_;
  std::vector<int> knownPerDay_;
};

// The figures of a whole list of answers (tests, small records).
MemoryFigures memoryFigures(std::span<const review::ReviewAnswer> answers,
                            const review::ReplaySettings& settings, QDate firstChartDay, QDate today);

} // namespace lerno::record
