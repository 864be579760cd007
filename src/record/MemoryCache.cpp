#include "record/MemoryCache.h"

namespace lerno::record {

std::vector<CharacterMemoryRecord> memoryRecordsOf(const review::CharacterMemory& memory,
                                                   const review::MemoryParameters& w) {
  std::vector<CharacterMemoryRecord> rows;
  for (const auto& [band, track] :
       {std::pair{CleanBand, &memory.clean}, std::pair{AdverseBand, &memory.adverse}}) {
    if (!track->memory)
      continue;
    CharacterMemoryRecord row;
    row.character = memory.character;
    row.band = QLatin1String(band);
    row.stability = track->memory->stability;
    row.difficulty = track->memory->difficulty;
    row.lastReviewDay = dayText(track->lastReview);
    row.dueDay = dayText(*review::dueDay(*track, w));
    row.modelVersion = review::MemoryModelVersion;
    rows.push_back(row);
  }
  return rows;
}

review::ReplaySettings replaySettings(RecordStore& store) {
  review::ReplaySettings settings;
  if (const auto calibration = store.latestCalibration())
    settings.typingLatencyMs = calibration->medianMs;
  return settings;
}

std::optional<std::vector<review::CharacterMemory>> replayCharacterMemory(RecordStore& store) {
  review::MemoryReplay replay(replaySettings(store));
  if (!store.forEachReviewAnswer([&replay](const review::ReviewAnswer& answer) { replay.add(answer); }))
    return std::nullopt;
  return replay.take();
}

std::optional<std::vector<review::CharacterMemory>> rebuildCharacterMemory(RecordStore& store) {
  const review::ReplaySettings settings = replaySettings(store);
  auto replayed = replayCharacterMemory(store);
  if (!replayed)
    return std::nullopt;
  auto memories = std::move(*replayed);
  std::vector<CharacterMemoryRecord> rows;
  for (const auto& memory : memories) {
    const auto own = memoryRecordsOf(memory, settings.parameters);
    rows.insert(rows.end(), own.begin(), own.end());
  }
  if (!store.replaceCharacterMemory(rows))
    return std::nullopt;
  return memories;
}

} // namespace lerno::record
