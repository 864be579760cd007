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

} // namespace lerno::record
