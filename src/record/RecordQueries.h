#pragma once
// What the statistics window and the weak-characters practice read from the record: the
// store picks the rows, the plain functions of RecordStats make the figures.
#include "record/MemoryStatistics.h"
#include "record/RecordStore.h"

namespace lerno::record {

constexpr int ProgressDays = 30;        // days shown in the progress chart
constexpr int LatestPerCharacter = 100; // answers a character's recent figures come from
constexpr int ConfusionsShown = 15;

struct StatisticsData {
  std::vector<CharacterStats> characters; // one per character of the order, in its order
  std::vector<Confusion> confusions;
  std::vector<DayProgress> days;         // the last ProgressDays days, today last
  std::vector<SendingMistake> sending;   // of sending practice's last ProgressDays days
  std::optional<double> typingLatencyMs; // the latest calibration; none before the first
};
// Everything but the memory model's figures, which take every answer.
StatisticsData loadStatistics(RecordStore& store, const QString& order, std::int64_t nowMs);
// The memory model's figures: every answer replayed, the part that grows with the record; none
// when the record cannot be read.
std::optional<MemoryFigures> loadMemoryFigures(RecordStore& store, std::int64_t nowMs);
// Puts them beside the rest (characters never answered get none).
void addMemoryFigures(StatisticsData& data, const MemoryFigures& figures);

// Groups for the weak-characters practice (the drill's and sending practice's), from the
// characters in use at the end of the last drill and every character answered in any
// receiving practice; none when nothing has been answered yet.
std::optional<QString> weakCharacterText(RecordStore& store, const DrawSource& draw);

// The learner's weak characters, to come up more often in callsigns (weakCharacterWeights).
CharacterWeights weakCharacterWeights(RecordStore& store);

// The characters the learner knows for practice material: those Daily Practice has brought
// in, as its last session left them (as it began them, when it did not end); empty before
// the first session or when the record cannot be read.
QString knownCharacters(RecordStore& store);

} // namespace lerno::record
