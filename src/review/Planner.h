#pragma once
// Today's Daily Practice from each character's memory: what to ask, in which order, and
// when the next character of the order joins.
//
// 1. Due characters (recall below 90 %), lowest recall first.
// 2. Characters in use that are not due but not known yet (slow, or too few answers).
// 3. Only when nothing is due and every character in use is known: the next new character
//    of the order, introduced first, then asked until it can become known.
// 4. With hardening on: characters known clean with a week of stability, in noise at their
//    step, those whose recall in noise is lowest first.
// 5. The rest of the session: the characters of steps 1 to 3 again in turn, or, when every
//    character is known, known characters, lowest recall first.
// The characters of steps 1, 2 and 4 come in blocks of a few, each asked several times,
// every one followed by a known character so that the two must be told apart.
#include "review/CharacterMemory.h"

#include <QString>
#include <span>
#include <vector>

namespace lerno::review {

inline constexpr int RepeatsPerFocus = 3; // asks of a due or learning character
inline constexpr int NewCharacterRepeats = KnownRightAnswers;
inline constexpr int FocusBlock = 4; // characters practised together

struct PlanItem {
  QChar character;
  bool introduce = false;      // shown and played with its name before it is asked
  std::optional<double> snrDb; // played in noise at this SNR; none in the clean band
  bool operator==(const PlanItem&) const = default;
};

struct PlanRequest {
  std::span<const CharacterMemory> memories; // characters met so far
  QDate today;
  QString order; // the order characters join in (Varden or Koch)
  int items = 0; // length of the session
  bool hardenInNoise = false;
  MemoryParameters parameters = DefaultMemoryParameters;
};

std::vector<PlanItem> planSession(const PlanRequest& request);

// Items that fill a session of `minutes` at about secondsPerItem each (at least 1).
int itemsForMinutes(double minutes, double secondsPerItem);
// The first character of the order not met yet; none when all are.
std::optional<QChar> nextNewCharacter(const QString& order, std::span<const CharacterMemory> memories);

} // namespace lerno::review
