#pragma once
// Daily Practice, decided one item at a time from each character's memory as it stands after
// the answers so far, the way a session goes: ask, hear the answer, choose again.
//
// 1. The characters due when the session began (recall below 90 %), lowest recall first,
//    each asked RepeatsPerFocus times, a few at a time in turn.
// 2. With hardening on, then the characters known clean with a week of stability, each
//    asked RepeatsPerFocus times in noise at its step, lowest recall in noise first.
// 3. Characters in use that are not known (slow, or too few answers), the nearest to known
//    first, until they are known: "known" is checked after every answer, so the gate of
//    step 4 opens the moment the last of them becomes known, not the next day.
// 4. Only when nothing is due and every character in use is known: the next new character
//    of the order, introduced first, then asked as in step 3.
// 5. Every character known and none new: all known characters in turn, lowest recall first.
// Known characters are mixed in, so that they and the focus must be told apart: one after
// each ask of a due or hardened character, one after every LearningAsksPerContrast asks of
// characters being learnt (every LearningAsksPerContrastNearlyKnown once the one asked is
// nearly known: recognised within twice the known limit). The known character is one not
// heard yet today, lowest recall first, as that hearing is a spaced review; once all have
// been heard, the slowest known take turns, as they gain most from being heard.
#include "review/CharacterMemory.h"

#include <QString>
#include <span>
#include <vector>

namespace lerno::review {

inline constexpr int RepeatsPerFocus = 3; // asks of a due or hardened character per session
inline constexpr int FocusBlock = 4;      // characters practised in turn
// Known characters that take turns as the contrast to a focus character.
inline constexpr int ContrastBlock = 4;
// Asks of characters being learnt per known character mixed in. Every ask spent on a known
// character is one less on the character being learnt, which needs dozens of hearings.
inline constexpr int LearningAsksPerContrast = 3;
inline constexpr int LearningAsksPerContrastNearlyKnown = 4;
// Median recognition (dits) under which a focus character needs less contrast.
inline constexpr double NearlyKnownDits = 2 * GoodWithinDits;

struct PlanItem {
  QChar character;
  bool introduce = false;      // shown and played with its name before it is asked
  std::optional<double> snrDb; // played in noise at this SNR; none in the clean band
  bool operator==(const PlanItem&) const = default;
};

struct PlanRequest {
  std::span<const CharacterMemory> memories; // characters met so far, after the answers so far
  QDate today;
  QString order; // the order characters join in (Varden or Koch)
  bool hardenInNoise = false;
  MemoryParameters parameters = DefaultMemoryParameters;
};

// One session's choices. Give it the memories after each answer; it remembers what it has
// asked. The first call fixes which characters were due and which are hardened today. None
// when there is nothing to ask (no character met and none left in the order).
class SessionPlanner {
public:
  std::optional<PlanItem> next(const PlanRequest& request);

private:
  struct Focus {
    QChar character;
    std::optional<double> snrDb;
  };
  int askedCount(QChar character, std::optional<double> snrDb) const;
  std::vector<Focus> pendingFocus() const;
  struct Asked {
    PlanItem item;
    bool focus = false; // not a contrast nor an introduction
  };
  std::optional<QChar> contrast(const PlanRequest& request, std::span<const Focus> focus) const;
  PlanItem ask(const PlanItem& item, bool focus);
  bool heardToday(const PlanRequest& request, QChar character) const;

  bool started_ = false;
  std::vector<Focus> scheduled_; // due, then hardened, in the order they are asked
  std::vector<QChar> introduced_;
  std::vector<Asked> asked_;
  int focusSinceContrast_ = 0;
  int contrastEvery_ = 1; // focus asks between known characters
};

// The characters met so far that are due on request.today (recall in the clean band below
// TargetRecall), lowest recall first, ties in the order's order.
std::vector<QChar> dueCharacters(const PlanRequest& request);

// A preview of a session of `items` as if no answer changed a memory (the first items of a
// real session, or a session played back without answers).
std::vector<PlanItem> planSession(const PlanRequest& request, int items);

// Items that fill a session of `minutes` at about secondsPerItem each (at least 1).
int itemsForMinutes(double minutes, double secondsPerItem);
// The first character of the order not met yet; none when all are.
std::optional<QChar> nextNewCharacter(const QString& order, std::span<const CharacterMemory> memories);

} // namespace lerno::review
