#pragma once
// Daily Practice, decided one item at a time from each character's memory as it stands after
// the answers so far, the way a session goes: ask, hear the answer, choose again.
//
// 1. The characters due when the session began (recall below 90 %), lowest recall first,
//    each asked RepeatsPerFocus times, a few at a time in turn.
// 2. With hardening on, then the characters known clean with a week of stability, each
//    asked RepeatsPerFocus times in noise at its step, lowest recall in noise first.
// 3. The gate: with nothing due and every character in use answered accurately (90 % of the
//    latest answers right), the next new character is introduced; the very first session
//    introduces two, so that there is always something to tell apart. Speed is not part of
//    the gate: it is trained in review, as the characters not known yet (slow, or too few
//    answers) are asked until they are, the ones answered inaccurately first, then the
//    nearest to known. The gate is looked at after every answer.
// 4. Every character known and none new: all known characters in turn, lowest recall first.
// Another character is mixed in so that the focus must be told apart from it: one after each
// ask of a due or hardened character, one after every LearningAsksPerContrast asks of
// characters being learnt (one more once the one asked is nearly known). In turn: the
// character met that is likeliest to be taken for the one just asked, played straight after it (the learner's own confusions once there are any for it,
// else how alike listeners new to Morse find the two), and a known one not heard yet today
// (lowest recall first, a spaced review); without either, the slowest known.
// No character is asked more than MaxInARow times in a row. New characters come in the
// order's order, except that of the next few the one least like the characters met comes
// first, which keeps near neighbours apart while they are new.
#include "record/RecordStats.h"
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
inline constexpr int LearningAsksPerContrast = 3; // one more once it is nearly known
// Median recognition (dits) under which a focus character needs less contrast.
inline constexpr double NearlyKnownDits = 2 * GoodWithinDits;
inline constexpr int MaxInARow = 4;
// A neighbour at least this alike (0 to 1) is worth a contrast ask.
inline constexpr double ConfusableSimilarity = 0.4;
// How many of the next new characters the least alike is chosen from.
inline constexpr int NewCharacterLookahead = 3;

// The rules that can be switched, so that each can be measured against the others.
struct PlanRules {
  int startCharacters = 2;     // introduced in the first session before anything is asked
  bool gateOnAccuracy = true;  // else a new character waits until all in use are known
  int maxInARow = MaxInARow;   // 0: no limit
  bool contrastConfusable = true;
  bool spreadNeighbours = true;
  int focusBlock = FocusBlock; // characters asked in turn
  int learningAsksPerContrast = LearningAsksPerContrast;
  int contrastBlock = ContrastBlock;
  // Above 0: the gate opens at this mean accuracy of the characters in use instead.
  double gateOnMeanAccuracy = 0;
  bool operator==(const PlanRules&) const = default;
};

// How often the learner typed `typed` for `sent` (wrong answers only).
using Confusion = record::Confusion;
// One wrong key more; the key as in the order (lower case).
void addConfusion(std::vector<Confusion>& confusions, QChar sent, QChar typed);
// The learner's confusions: the wrong keys of the answers that count.
std::vector<Confusion> confusionsOf(std::span<const record::AnswerRecord> answers);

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
  std::span<const Confusion> confusions = {}; // the learner's own, from the record
  double forgetting = 1; // how many times faster than the model this learner forgets
  PlanRules rules = {};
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
  std::optional<QChar> confusable(const PlanRequest& request, QChar asked) const;
  std::optional<QChar> newCharacter(const PlanRequest& request) const;
  int inARow(QChar character) const;
  PlanItem ask(const PlanItem& item, bool focus);
  bool heardToday(const PlanRequest& request, QChar character) const;

  bool started_ = false;
  std::vector<Focus> scheduled_; // due, then hardened, in the order they are asked
  std::vector<QChar> introduced_;
  std::vector<Asked> asked_;
  std::vector<std::pair<Focus, int>> focusAsks_; // asks of each focus so far, counted as they go
  std::vector<QChar> askedCharacters_;           // each character asked so far, once
  int focusSinceContrast_ = 0;
  int contrastEvery_ = 1; // focus asks between known characters
  int contrasts_ = 0;
};

// The characters met so far that are due on request.today (recall in the clean band below
// TargetRecall), lowest recall first, ties in the order's order.
std::vector<QChar> dueCharacters(const PlanRequest& request);

// A preview of a session of `items` as if no answer changed a memory (the first items of a
// real session, or a session played back without answers).
std::vector<PlanItem> planSession(const PlanRequest& request, int items);

// Items that fill a session of `minutes` at about secondsPerItem each (at least 1).
int itemsForMinutes(double minutes, double secondsPerItem);
// How likely `a` and `b` are to be taken for each other, for the learner of `request`: the
// recorded confusions between them (1 + their number) once there are any, else the prior.
double confusability(const PlanRequest& request, QChar a, QChar b);

// The answer time for a character, shrinking as it is recognised faster: the learner's
// typing latency, then four times the median recognition of its latest right answers, and
// a second to spare; never more than `longestMs`, never less than MinAnswerMs.
inline constexpr int MinAnswerMs = 1500;
int answerWindowMs(const CharacterMemory* memory, double typingLatencyMs, double charWpm, int longestMs);
// The answer time for an item of Daily Practice: the shrinking one in the clean band, the
// longest (DailyAnswerMs) in noise, where recognition is slower.
int dailyAnswerMs(const PlanItem& item, std::span<const CharacterMemory> memories, double typingLatencyMs,
                  double charWpm);

// The first character of the order not met yet; none when all are.
std::optional<QChar> nextNewCharacter(const QString& order, std::span<const CharacterMemory> memories);

} // namespace lerno::review
