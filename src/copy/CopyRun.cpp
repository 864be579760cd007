/*
 * Holds the rules of one copy run as phases: Playing, then Answering once the item is heard, then
 * Between after submit, then Playing for the next item or Finished after the last. Repeat goes
 * back to Playing, and pause stops both the answer time and the wait between items. Times are
 * uint32 millisecond ticks compared by difference. Speed mode is on when a start speed is given.
 */
#include "copy/CopyRun.h"

#include "platform/Convert.h"
#include "material/MaterialCode.h"

#include <QStringView>

namespace lerno {

CopyRun::CopyRun(std::vector<QString> items, CopyRunOptions options)
    : items_(std::move(items)), options_(options), phase_(items_.empty() ? Phase::Finished : Phase::Playing) {
  if (options_.startSpeed)
    speedRun_.speed = std::max(CallsignSpeedFloor, *options_.startSpeed);
}

const QString& CopyRun::item() const {
  static const QString none;
  // Once Finished, an empty string comes back, so callers need no index check.
  return phase_ == Phase::Finished ? none : items_[static_cast<std::size_t>(index_)];
}

void CopyRun::heard(std::uint32_t tick) {
  if (phase_ != Phase::Playing)
    return;
  phase_ = Phase::Answering;
  heardAt_ = tick;
}

bool CopyRun::repeat() {
  if (phase_ != Phase::Playing && phase_ != Phase::Answering)
    return false;
  ++repeats_;
  phase_ = Phase::Playing; // the answer time starts again once the repeat is heard
  return true;
}

bool CopyRun::answerTimeUp(std::uint32_t now) const {
  // Differences of ticks survive the tick's wrap.
  return phase_ == Phase::Answering && !paused_ && options_.answerTimeMs > 0 &&
         now - heardAt_ >= static_cast<std::uint32_t>(options_.answerTimeMs);
}

const CopyItemResult& CopyRun::submit(const QString& typed, bool timedOut, std::uint32_t now) {
  CopyItemResult result;
  result.sent = item();
  result.typed = typed;
  result.alignment = AlignCopy(result.sent, typed);
  result.score = ItemScore(result.alignment);
  result.repeats = repeats_;
  result.timedOut = timedOut;
  if (speedMode()) {
    result.speed = speedRun_.speed;
    // The item is recorded at the speed it was played at, and only then is the speed moved on,
    // using the sent length and whether the copy was exact.
    speedRun_ = AfterCallsignCopy(speedRun_, result.alignment.sentLength, result.alignment.distance == 0);
  }
  alignments_.push_back(result.alignment);
  results_.push_back(std::move(result));
  phase_ = Phase::Between;
  resultAt_ = now;
  return results_.back();
}

bool CopyRun::nextItemDue(std::uint32_t now) const {
  // A negative pauseMs counts as 0.
  return phase_ == Phase::Between && !paused_ &&
         now - resultAt_ >= static_cast<std::uint32_t>(std::max(0, options_.pauseMs));
}

void CopyRun::next() {
  if (phase_ != Phase::Between)
    return;
  repeats_ = 0;
  ++index_;
  phase_ = index_ < count() ? Phase::Playing : Phase::Finished;
}

void CopyRun::pause() {
  // Pausing a finished run leaves it unpaused.
  paused_ = phase_ != Phase::Finished;
}

void CopyRun::resume(std::uint32_t now) {
  if (!paused_)
    return;
  paused_ = false;
  if (phase_ == Phase::Answering)
    heardAt_ = now;
  else if (phase_ == Phase::Between)
    resultAt_ = now - static_cast<std::uint32_t>(std::max(0, options_.pauseMs));
}

double CopyRun::score() const {
  return RunScore(alignments_);
}

namespace {
// Only these characters become answers in the record; SentCharacterOutcomes skips any others.
constexpr QStringView RecordedCharacters = u"abcdefghijklmnopqrstuvwxyz0123456789,./?";
} // namespace

QString PlayableCopy(const QString& item) {
  QString playable;
  for (const QChar c : item)
    if (c.isSpace() || MaterialPattern(c))
      playable += MaterialUpper(c);
  // simplified trims the ends and collapses each run of whitespace to a single space.
  return playable.simplified();
}

std::vector<SentCharacterOutcome> SentCharacterOutcomes(const CopyAlignment& alignment) {
  std::vector<SentCharacterOutcome> outcomes;
  for (const CopyMark& mark : alignment.marks) {
    const QChar sent = LowCase(mark.sent);
    if (mark.kind == CopyMarkKind::Extra || !RecordedCharacters.contains(sent))
      continue;
    // A blank typed in its place leaves the character uncopied: missed, not confused.
    const bool missed = mark.kind == CopyMarkKind::Missed || mark.typed == QLatin1Char(' ');
    outcomes.push_back(
        {sent, missed ? QChar() : LowCase(mark.typed), mark.kind == CopyMarkKind::Right, missed});
  }
  return outcomes;
}

} // namespace lerno
