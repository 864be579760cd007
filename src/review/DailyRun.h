#pragma once
// One Daily Practice session as plain state: what is being introduced, played, asked, taught
// or shown, the time left (pauses not counted), the items done and right so far, and how the
// session ended. The planner chooses each character; this decides when and what follows. The
// window plays, shows and forwards. Times are the clock's millisecond ticks.
#include "review/Planner.h"

#include <QString>
#include <cstdint>
#include <optional>

namespace lerno::review {

// A new character is introduced only with this long left to practise it.
inline constexpr std::uint32_t IntroduceWithMsLeft = 60'000; // milliseconds

enum class DailyEnd {
  TimeUp,      // the session's length has run
  NothingLeft, // the planner has nothing to ask
  Stopped,     // the learner stopped before the time was up
};

// The key that says "I do not know it": the character is taught at once, as after a time-out.
inline constexpr QChar DontKnowKey = QLatin1Char(' ');

struct DailyJudgement {
  QChar sent;                    // as in the order (lower case)
  QChar typed;                   // null when the answer time ran out
  bool correct = false;
  bool timedOut = false;         // also when the learner said they do not know it
  std::optional<int> reactionMs; // from the last tone to the key; none when timed out
  bool dontKnow = false;         // DontKnowKey, rather than the time running out
  bool operator==(const DailyJudgement&) const = default;
};

class DailyRun {
public:
  enum class Phase {
    Choosing,    // between items: the planner gives the next one
    Introducing, // a new character is played with its name
    Playing,     // the item is played
    Answering,   // heard; the answer time runs
    Teaching,    // after a miss: the key typed, then the right one with its name
    Showing,     // the answer is shown before the next item
    Paused,
    Finished,
  };

  DailyRun(std::uint32_t sessionMs, std::uint32_t now);

  Phase phase() const { return phase_; }
  bool running() const { return phase_ != Phase::Finished; }
  // The item being introduced, asked, taught or shown.
  const std::optional<PlanItem>& item() const { return item_; }
  // True while the item is asked again after a miss.
  bool askedAgain() const { return askedAgain_; }
  const std::optional<DailyJudgement>& lastJudgement() const { return judgement_; }
  std::optional<DailyEnd> end() const { return end_; }

  std::uint32_t msLeft(std::uint32_t now) const;
  int itemsDone() const { return done_; }
  int itemsRight() const { return right_; }

  // Choosing: the next item from `planner`, which becomes Introducing or Playing; none when
  // the session ends here (time up, or nothing to ask). With too little time left to
  // practise a new character, the planner is offered only the characters met.
  std::optional<PlanItem> choose(SessionPlanner& planner, PlanRequest request, std::uint32_t now);
  // Introducing: the introduction has sounded.
  void introduced();
  // Playing: the item's last tone was heard at `tick`; the answer time runs from there.
  void heard(std::uint32_t tick);
  // Playing or Answering: the key typed, or none when the answer time ran out. A key while
  // the item still plays is known at once: no time to take away. DontKnowKey counts as the
  // time running out now. A right answer is shown; a miss is taught (Teaching). None in any
  // other phase.
  std::optional<DailyJudgement> answer(std::optional<QChar> typed, std::uint32_t now);
  // Teaching: the lesson has sounded; the item is asked once more (Playing) after a first
  // miss, otherwise the next is chosen.
  void taught();
  // Showing: the answer has been read.
  void shown();

  // The session's clock stops while paused. Resuming goes back to the item's start: an
  // item played or answered is played again, a lesson is given again.
  void pause(std::uint32_t now);
  void resume(std::uint32_t now);
  bool paused() const { return phase_ == Phase::Paused; }
  // Ends the session: Stopped while time was left, otherwise TimeUp.
  void stop(std::uint32_t now);

private:
  std::uint32_t elapsed(std::uint32_t now) const;
  void finish(DailyEnd end);

  std::uint32_t sessionMs_;
  std::uint32_t startTick_;
  std::uint32_t pausedMs_ = 0; // the pauses so far
  std::uint32_t pausedAt_ = 0;
  Phase phase_ = Phase::Choosing;
  Phase resumeTo_ = Phase::Choosing;
  std::optional<PlanItem> item_;
  bool askedAgain_ = false;
  std::uint32_t heardTick_ = 0;
  std::optional<DailyJudgement> judgement_;
  std::optional<DailyEnd> end_;
  int done_ = 0;
  int right_ = 0;
};

// The order with only the characters already met, in its own order: nothing new in it.
QString metCharactersOf(const QString& order, std::span<const CharacterMemory> memories);

} // namespace lerno::review
