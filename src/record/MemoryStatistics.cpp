/*
 * Runs the answers once through a MemoryReplay, counting the known characters at the end of each
 * chart day as the replay passes it, and gathering clean recognition times per character. Each add
 * first closes the chart days before its answer's day, so a day's count reflects only the answers
 * up to that day. take closes the remaining days through today and reads recall, next review and
 * median recognition from the final memories, moving the state out, so the object serves once.
 */
#include "record/MemoryStatistics.h"

#include <algorithm>

namespace lerno::record {

MemoryStatistics::MemoryStatistics(const review::ReplaySettings& settings, QDate firstChartDay, QDate today)
    : settings_(settings), nextChartDay_(firstChartDay), today_(today), replay_(settings) {}

void MemoryStatistics::closeDaysBefore(QDate day) {
  // Days after today are never counted, and an invalid first chart day counts none. A chart from
  // day 10 and an answer on day 13 count days 10, 11 and 12 before the answer is applied; another
  // answer on day 13 counts nothing more.
  for (; nextChartDay_.isValid() && nextChartDay_ < day && nextChartDay_ <= today_;
       nextChartDay_ = nextChartDay_.addDays(1)) {
    const auto& memories = replay_.memories();
    knownPerDay_.push_back(static_cast<int>(
        std::count_if(memories.begin(), memories.end(), [this](const review::CharacterMemory& m) {
          // Known is judged on the clean track only.
          return review::isKnown(m.clean, nextChartDay_, settings_.parameters);
        })));
  }
}

void MemoryStatistics::add(const review::ReviewAnswer& answer) {
  closeDaysBefore(answer.day);
  replay_.add(answer);
  // Only right, clean answers that did not time out and have a reaction time feed recognition; the
  // calibrated typing latency goes into the conversion.
  if (answer.correct && !answer.timedOut && answer.reactionMs && !answer.conditions.adverse())
    recognitionMs_[answer.sent].add(review::recognitionMs(*answer.reactionMs, settings_.typingLatencyMs));
}

MemoryFigures MemoryStatistics::take() {
  // Closing the days before tomorrow takes in today itself.
  closeDaysBefore(today_.addDays(1));
  MemoryFigures figures;
  figures.knownPerDay = std::move(knownPerDay_);
  const auto& w = settings_.parameters;
  // Tomorrow's: today's reads 100 % after any answer today. A review dated after today (a clock
  // set back) is read as if made today.
  const auto recallTomorrow = [&](const review::MemoryTrack& track) {
    return review::recallOn(track, std::max(today_, track.lastReview).addDays(1), w);
  };
  for (const review::CharacterMemory& memory : replay_.take()) {
    MemoryColumns& c = figures.columns[memory.character];
    if (memory.clean.memory) {
      c.recall = recallTomorrow(memory.clean);
      // A due day already past is shown as today.
      c.nextReview = std::max(*review::dueDay(memory.clean, w), today_);
    }
    if (memory.adverse.memory)
      c.recallInNoise = recallTomorrow(memory.adverse);
    if (const auto it = recognitionMs_.find(memory.character); it != recognitionMs_.end())
      c.recognitionMs = it->second.median();
  }
  return figures;
}

MemoryFigures memoryFigures(std::span<const review::ReviewAnswer> answers,
                            const review::ReplaySettings& settings, QDate firstChartDay, QDate today) {
  MemoryStatistics statistics(settings, firstChartDay, today);
  for (const auto& answer : answers)
    statistics.add(answer);
  return statistics.take();
}

} // namespace lerno::record
