#pragma once
// One run of copy practice as plain state: which item is due, whether it is playing, waiting
// for the copy or done, when its answer time runs out, how often it was repeated, the speed
// of the callsign speed mode and the results so far. The window plays and shows; this
// decides. Times are the clock's millisecond ticks.
#include "copy/CopyScoring.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace lerno {

struct CopyRunOptions {
  // After the item has been heard, an empty copy counts once this has passed; 0: no limit.
  int answerTimeMs = 10000; // milliseconds
  // Between a result and the next item, to read the result.
  int pauseMs = 1500; // milliseconds
  // The callsign speed mode, with the speed of the first item; none: the item plays at the
  // listening speeds.
  std::optional<int> startSpeed; // words per minute
};

struct CopyItemResult {
  QString sent;  // as it was played
  QString typed; // as the learner typed it
  CopyAlignment alignment;
  double score = 0.0;
  int repeats = 0;
  bool timedOut = false; // the answer time ran out before the copy was handed in
  int speed = 0;         // the speed mode's speed it was played at; 0 without the mode
};

class CopyRun {
public:
  enum class Phase {
    Playing,   // the item is being sent
    Answering, // heard; the answer time runs
    Between,   // the result is shown; the next item follows after the pause
    Finished,
  };

  CopyRun(std::vector<QString> items, CopyRunOptions options);

  Phase phase() const { return phase_; }
  int index() const { return index_; } // of the current item, from 0
  int count() const { return static_cast<int>(items_.size()); }
  const std::vector<QString>& items() const { return items_; }
  const QString& item() const; // the current one; empty when finished

  bool speedMode() const { return options_.startSpeed.has_value(); }
  int speed() const { return speedRun_.speed; } // for the current item, in the speed mode
  long speedScore() const { return speedRun_.score; }

  // The item's last tone was heard at `tick`: the answer time runs from here.
  void heard(std::uint32_t tick);
  // The learner asked to hear the item again; false when there is none to repeat.
  bool repeat();
  // The answer time has run out on the item heard.
  bool answerTimeUp(std::uint32_t now) const;
  // The copy is handed in, also while the item still plays; `timedOut` when the answer time
  // handed it in. Only while Playing or Answering.
  const CopyItemResult& submit(const QString& typed, bool timedOut, std::uint32_t now);
  bool nextItemDue(std::uint32_t now) const;
  // Moves on to the next item after the pause (Playing), or ends the run.
  void next();

  // The learner holds the run: the item under way may still be handed in, its answer time
  // stands still, and no next item follows until resume(). Not once finished.
  void pause();
  // Goes on at `now`: an item heard gets its whole answer time again; after a result, the
  // next item is due at once.
  void resume(std::uint32_t now);
  bool paused() const { return paused_; }

  const std::vector<CopyItemResult>& results() const { return results_; }
  double score() const; // of the items copied so far

private:
  std::vector<QString> items_;
  CopyRunOptions options_;
  Phase phase_ = Phase::Playing;
  int index_ = 0;
  int repeats_ = 0;
  std::uint32_t heardAt_ = 0;
  std::uint32_t resultAt_ = 0;
  bool paused_ = false;
  CallsignSpeedRun speedRun_;
  std::vector<CopyItemResult> results_;
  std::vector<CopyAlignment> alignments_; // the results' alignments, for the run's score
};

// What of an item can be sent: upper case, blanks as single spaces, characters material
// cannot send (MaterialPattern) left out. This is what is played and what the copy is scored against.
QString PlayableCopy(const QString& item);

// What became of each sent character that the record keeps statistics for (letters, digits
// and , . / ?), in lower case as the drill records them. An extra typed character answers
// nothing sent; spaces and other characters are left out. A blank typed in place of a
// character counts as missing it.
struct SentCharacterOutcome {
  QChar sent;
  QChar typed; // null when missed
  bool correct = false;
  bool missed = false;
  bool operator==(const SentCharacterOutcome&) const = default;
};
std::vector<SentCharacterOutcome> SentCharacterOutcomes(const CopyAlignment& alignment);

} // namespace lerno
