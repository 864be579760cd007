#pragma once
// The memory model's cache in the record, table `character_memory`: each character's memory
// in the clean band and in an adverse one, as the answers left it. The rows follow from the
// answers alone, so the cache can always be rebuilt from them.
#include "record/RecordStore.h"
#include "review/CharacterMemory.h"

namespace lerno::record {

inline constexpr const char* CleanBand = "clean";
inline constexpr const char* AdverseBand = "adverse"; // noise, fading or interference on

// One row per band the character has been reviewed in, clean first.
std::vector<CharacterMemoryRecord>
memoryRecordsOf(const review::CharacterMemory& memory,
                const review::MemoryParameters& w = review::DefaultMemoryParameters);

// The typing latency of the latest calibration, or the default before the first.
review::ReplaySettings replaySettings(RecordStore& store);

// Every character's memory from every answer of the record, with replaySettings(); the
// cache is neither read nor written. None when the record could not be read.
std::optional<std::vector<review::CharacterMemory>> replayCharacterMemory(RecordStore& store);

// Replays every answer of the record with replaySettings() and writes the whole cache anew.
// Returns every character's memory; none when the record could not be read or written.
std::optional<std::vector<review::CharacterMemory>> rebuildCharacterMemory(RecordStore& store);

// The memory model kept current on the window's thread as answers are recorded, so that
// Daily Practice plans from every answer so far and the cache follows each one: loaded once
// by replaying the record, then one answer at a time.
class LiveMemory {
public:
  // Replays every answer of the record (up to `throughId`) with replaySettings(). False when
  // it could not be read.
  bool load(RecordStore& store, std::optional<std::int64_t> throughId = std::nullopt);
  bool loaded() const { return loaded_; }
  // Forgets the state (a new typing latency grades every answer anew): load again.
  void unload();
  // The stored cache was not what the replay gives (missing, of another model version, or
  // behind answers recorded while nothing kept it): write cacheRows() in its place.
  bool cacheStale() const { return cacheStale_; }
  // Sorted as RecordStore::characterMemory() reads them.
  std::vector<CharacterMemoryRecord> cacheRows() const;

  // One answer more. Returns its character's new cache rows; none for an answer that reviews
  // nothing (a stray key, sending practice) or before load().
  std::vector<CharacterMemoryRecord> add(const AnswerRecord& answer);

  // Sorted by character.
  const std::vector<review::CharacterMemory>& memories() const { return memories_; }
  const review::ReplaySettings& settings() const { return settings_; }

private:
  bool loaded_ = false;
  bool cacheStale_ = false;
  review::ReplaySettings settings_;
  std::vector<review::CharacterMemory> memories_;
};

} // namespace lerno::record
