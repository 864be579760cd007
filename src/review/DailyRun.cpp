/*
 * Moves one session through its phases: choose puts an item in Introducing or Playing, heard
 * starts the answer time, answer judges it into Showing or Teaching, and introduced, taught and
 * shown return to Choosing. The window must call them in that order, since each call made in any
 * other phase is ignored.
 */
#include "review/DailyRun.h"

#include "drill/DrillRules.h"

#include <algorithm>

namespace lerno::review {

DailyRun::DailyRun(std::uint32_t sessionMs, std::uint32_t now) : sessionMs_(sessionMs), startTick_(now) {}

std::uint32_t DailyRun::elapsed(std::uint32_t now) const {
  // Differences of ticks survive the tick's wrap.
  const std::uint32_t pausing = phase_ == Phase::Paused ? now - pausedAt_ : 0;
  // At tick 10000, after starting at 1000 with 2000 ms paused, this gives 7000 ms used; while
  // paused the running pause is also taken off, so the clock stands still.
  return now - startTick_ - pausedMs_ - pausing;
}

std::uint32_t DailyRun::msLeft(std::uint32_t now) const {
  const std::uint32_t used = elapsed(now);
  // Compared before subtracting, so a session run past its length gives 0, not a wrapped huge
  // value.
  return used >= sessionMs_ ? 0 : sessionMs_ - used;
}

void DailyRun::finish(DailyEnd end) {
  phase_ = Phase::Finished;
  end_ = end;
}

std::optional<PlanItem> DailyRun::choose(SessionPlanner& planner, PlanRequest request, std::uint32_t now) {
  if (phase_ != Phase::Choosing)
    return std::nullopt;
  if (msLeft(now) == 0) {
    finish(DailyEnd::TimeUp);
    return std::nullopt;
  }
  QString met;
  // With under a minute left the order is narrowed to characters that already have a memory.
  if (msLeft(now) < IntroduceWithMsLeft) {
    met = metCharactersOf(request.order, request.memories);
    request.order = met;
  }
  const auto item = planner.next(request);
  // Any introduction still offered with under a minute left ends the session as NothingLeft.
  if (!item || (item->introduce && msLeft(now) < IntroduceWithMsLeft)) {
    finish(DailyEnd::NothingLeft);
    return std::nullopt;
  }
  item_ = item;
  askedAgain_ = false;
  judgement_.reset();
  phase_ = item->introduce ? Phase::Introducing : Phase::Playing;
  return item;
}

void DailyRun::introduced() {
  if (phase_ == Phase::Introducing)
    phase_ = Phase::Choosing;
}

void DailyRun::heard(std::uint32_t tick) {
  if (phase_ != Phase::Playing)
    return;
  heardTick_ = tick;
  phase_ = Phase::Answering;
}

std::optional<DailyJudgement> DailyRun::answer(std::optional<QChar> typed, std::uint32_t now) {
  if (phase_ != Phase::Playing && phase_ != Phase::Answering)
    return std::nullopt;
  const bool dontKnow = typed == DontKnowKey;
  if (!typed && phase_ != Phase::Answering)
    return std::nullopt; // the answer time runs only once the item is heard
  DailyJudgement j;
  j.sent = item_->character;
  j.dontKnow = dontKnow;
  if (typed && !dontKnow) {
    j.typed = *typed;
    j.correct = IsRightKey(typed->toLatin1(), j.sent);
    // A key before the last tone is heard counts 0 ms; otherwise the reaction is heard at 5000 and
    // key at 5600, giving 600 ms.
    j.reactionMs = phase_ == Phase::Playing ? 0 : static_cast<int>(now - heardTick_);
  } else {
    // A time-out and DontKnowKey both leave typed null and correct false, so both are taught.
    j.timedOut = true;
  }
  ++done_;
  if (j.correct)
    ++right_;
  judgement_ = j;
  phase_ = j.correct ? Phase::Showing : Phase::Teaching;
  return j;
}

void DailyRun::taught() {
  if (phase_ != Phase::Teaching)
    return;
  // After a second miss the item is dropped and the next one is chosen.
  if (askedAgain_) {
    phase_ = Phase::Choosing;
    return;
  }
  askedAgain_ = true;
  phase_ = Phase::Playing;
}

void DailyRun::shown() {
  if (phase_ == Phase::Showing)
    phase_ = Phase::Choosing;
}

void DailyRun::pause(std::uint32_t now) {
  if (phase_ == Phase::Paused || phase_ == Phase::Finished)
    return;
  // Answering resumes as Playing so the item is played and heard again; Showing resumes as
  // Choosing.
  switch (phase_) {
  case Phase::Answering:
    resumeTo_ = Phase::Playing;
    break;
  case Phase::Showing:
    resumeTo_ = Phase::Choosing;
    break;
  default:
    resumeTo_ = phase_;
  }
  pausedAt_ = now;
  phase_ = Phase::Paused;
}

void DailyRun::resume(std::uint32_t now) {
  if (phase_ != Phase::Paused)
    return;
  pausedMs_ += now - pausedAt_;
  phase_ = resumeTo_;
}

void DailyRun::stop(std::uint32_t now) {
  if (phase_ == Phase::Finished)
    return;
  // Stopping with exactly 0 ms left counts as TimeUp.
  finish(msLeft(now) > 0 ? DailyEnd::Stopped : DailyEnd::TimeUp);
}

QString metCharactersOf(const QString& order, std::span<const CharacterMemory> memories) {
  QString met;
  for (const QChar c : order)
    if (std::any_of(memories.begin(), memories.end(), [c](const CharacterMemory& m) { return m.character == c; }))
      met += c;
  return met;
}

} // namespace lerno::review
