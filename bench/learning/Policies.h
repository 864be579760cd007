#pragma once
// The ways of choosing what to practise, each at its own window's pace, and the clock of one
// day's session.
#include "learning/Learners.h"
#include "review/DailyPractice.h"
#include "review/Planner.h"

#include <QString>
#include <memory>
#include <optional>

namespace lerno::learning {

const QString& kochOrder();
inline constexpr double SessionSeconds = 600; // 10 minutes a day
// The sound of a character at 20 wpm, with the gap after it.
double soundSeconds(int index);

struct Outcome {
  std::optional<double> minutesToAllKnown;
  std::optional<int> answersToAllKnown;
  double recallAtDay60 = 0;
  double recallAfterPause = 0; // at day 60 after 14 days without practice
};

inline constexpr double KnownCheckSeconds = 15;

// One day's session: its clock, and the moment all 40 become known.
class Practice {
public:
  Practice(Learner& learner, int day, Outcome& outcome, int& answers)
      : learner_(learner), day_(day), outcome_(outcome), answers_(answers) {}
  int day() const { return day_; }
  Learner& learner() { return learner_; }
  bool timeLeft() const { return seconds_ < SessionSeconds; }
  double seconds() const { return seconds_; }
  double now() const { return day_ * DaySeconds + seconds_; }
  void wait(double seconds) { seconds_ += seconds; }
  // The character sounds (the clock moves past it), then the learner answers.
  Answer ask(int index, double windowMs);
  void study(int index) {
    learner_.study(index, now());
    seconds_ += soundSeconds(index);
  }
  // One answer counted; known is judged the next morning.
  void answered();

private:
  Learner& learner_;
  int day_;
  Outcome& outcome_;
  int& answers_;
  double seconds_ = 0;
  double nextCheck_ = 0;
};

struct Policy {
  virtual ~Policy() = default;
  virtual const char* name() const = 0;
  virtual void practiseDay(Practice& practice) = 0;
};

// The drill as built, at its one-second answer tick, each session starting with the number
// of characters the last one reached (the first with 1).
std::unique_ptr<Policy> makeDrill();
// A Morse Machine: badness 101 at first, x0.9 (whole numbers, not below 5) on a first-try
// right answer, +5 on a skip while under 95; a wrong key buzzes and replays until typed
// right; draws in proportion to badness squared over the lesson's characters.
std::unique_ptr<Policy> makeMorseMachine();
// A Koch course: one-minute groups of the lesson's characters, the next lesson at 90 %.
std::unique_ptr<Policy> makeKochCourse();

// Daily Practice at its window's pace, the planner given these rules.
struct DailyOptions {
  review::PlanRules rules;
  bool feedWrongKey = true; // after a wrong key: the typed one, the right one named, ask again
  bool confusionsToPlanner = true;
  bool shrinkWindow = true; // the answer time shrinking as recognition speeds up
  double showAfterRightMs = review::ShowAnswerMs; // the window's pace after a right answer
  double forgetting = 1; // a fixed forgetting scale given to the planner
};
std::unique_ptr<Policy> makeDailyPractice(const DailyOptions& options);

Outcome run(Policy& policy, Learner& learner, int days);

} // namespace lerno::learning
