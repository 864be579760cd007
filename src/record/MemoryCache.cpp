/*
 * Replays the record's answers into each character's memory and turns memories into cache rows,
 * one per band the character was reviewed in. replaySettings takes the latency of the latest
 * calibration, and replayRecord feeds every review answer, up to an optional id, through a
 * MemoryReplay. cacheRowsOf flattens and sorts the rows. LiveMemory loads once by that replay,
 * compares its rows with the stored cache to mark it stale, then moves one answer at a time,
 * keeping its memories sorted by character so that add can search and insert in place.
 */
#include "record/MemoryCache.h"

#include <algorithm>
#include <tuple>

namespace lerno::record {

std::vector<CharacterMemoryRecord> memoryRecordsOf(const review::CharacterMemory& memory,
                                                   const review::MemoryParameters& w) {
  std::vector<CharacterMemoryRecord> rows;
  // Clean is visited before adverse; a band never reviewed has no memory and gives no row.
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

namespace {

std::optional<std::vector<review::CharacterMemory>>
replayRecord(RecordStore& store, const review::ReplaySettings& settings,
             std::optional<std::int64_t> throughId = std::nullopt) {
  review::MemoryReplay replay(settings);
  // A failed read gives no memories at all, not those of the answers read before it.
  if (!store.forEachReviewAnswer([&replay](const review::ReviewAnswer& answer) { replay.add(answer); },
                                 throughId))
    return std::nullopt;
  return replay.take();
}

std::vector<CharacterMemoryRecord> cacheRowsOf(std::span<const review::CharacterMemory> memories,
                                               const review::MemoryParameters& w) {
  std::vector<CharacterMemoryRecord> rows;
  for (const auto& memory : memories) {
    const auto own = memoryRecordsOf(memory, w);
    rows.insert(rows.end(), own.begin(), own.end());
  }
  // In the order the store reads them back.
  std::sort(rows.begin(), rows.end(), [](const CharacterMemoryRecord& a, const CharacterMemoryRecord& b) {
    return std::tie(a.character, a.band) < std::tie(b.character, b.band);
  });
  return rows;
}

} // namespace

std::optional<std::vector<review::CharacterMemory>> replayCharacterMemory(RecordStore& store) {
  return replayRecord(store, replaySettings(store));
}

std::optional<std::vector<review::CharacterMemory>> rebuildCharacterMemory(RecordStore& store) {
  const review::ReplaySettings settings = replaySettings(store);
  auto memories = replayRecord(store, settings);
  // A failed cache write counts as a failure too, although the memories were replayed.
  if (!memories || !store.replaceCharacterMemory(cacheRowsOf(*memories, settings.parameters)))
    return std::nullopt;
  return memories;
}

bool LiveMemory::load(RecordStore& store, std::optional<std::int64_t> throughId) {
  settings_ = replaySettings(store);
  auto memories = replayRecord(store, settings_, throughId);
  if (!memories)
    return false;
  memories_ = std::move(*memories);
  loaded_ = true;
  // Any difference in rows, order or values marks the cache stale; LearningRecord then writes
  // cacheRows() over it.
  cacheStale_ = store.characterMemory() != cacheRows();
  return true;
}

void LiveMemory::unload() {
  // settings_ and cacheStale_ are left as they are; the next load sets both anew.
  loaded_ = false;
  memories_.clear();
}

std::vector<CharacterMemoryRecord> LiveMemory::cacheRows() const {
  return cacheRowsOf(memories_, settings_.parameters);
}

std::vector<CharacterMemoryRecord> LiveMemory::add(const AnswerRecord& answer) {
  if (!loaded_)
    return {};
  const auto review = review::reviewAnswerOf(answer);
  if (!review)
    return {};
  // For stored characters A, C and D and a sent B, this points at C and met is false.
  const auto at = std::lower_bound(
      memories_.begin(), memories_.end(), review->sent,
      [](const review::CharacterMemory& m, QChar c) { return m.character < c; });
  const bool met = at != memories_.end() && at->character == review->sent;
  // Whether an answer reviews may depend on the character having been met; when it does not,
  // nothing is inserted.
  if (!review::reviewsMemory(*review, met))
    return {};
  auto memory = at;
  if (!met) {
    // A first review inserts an empty memory at the found place, which keeps the order.
    memory = memories_.insert(at, review::CharacterMemory{});
    memory->character = review->sent;
  }
  review::applyAnswer(*memory, *review, settings_);
  // Both bands' rows of this character are returned, not only the band just answered.
  return memoryRecordsOf(*memory, settings_.parameters);
}

} // namespace lerno::record
