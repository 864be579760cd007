/*
 * Writes copy practice into the learning record and tells the practice notices when a run starts
 * and stops. runStarted opens a session, itemCopied writes one copy row together with an answer
 * for each recorded sent character, and runEnded closes the session and then the notices. The
 * record is asked afresh on each call; without one, nothing is written, but the notices still go
 * out.
 */
#include "copy/CopyRecorder.h"

#include "record/LearningRecord.h"

#include <QDateTime>
#include <QScopeGuard>

namespace lerno {

using namespace record;

namespace {
const QString Source = QStringLiteral("copy");
const QString PracticeName = QStringLiteral("Copy Practice");
} // namespace

CopyRecorder::CopyRecorder(std::function<LearningRecord*()> record, QObject* parent)
    : QObject(parent), wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      record_(std::move(record)) {}

CopyRecorder::~CopyRecorder() {
  practiceEnded();
}

void CopyRecorder::reportTo(PracticeNotices& notices, PracticeNotices::StatusLine statusLine) {
  notices_ = &notices;
  statusLine_ = std::move(statusLine);
}

void CopyRecorder::practiceEnded() {
  // The exchange means practiceStopped is sent once for each practiceStarted and never without
  // one.
  if (std::exchange(practising_, false))
    notices_->practiceStopped(PracticeName);
}

void CopyRecorder::runStarted(const QString& material) {
  // A session left open by an earlier run is forgotten, not ended.
  session_.reset();
  practiceEnded();
  // The notices are told only once reportTo has been called.
  if (notices_) {
    notices_->practiceStarted(PracticeName, statusLine_);
    practising_ = true;
  }
  LearningRecord* record = record_();
  if (!record)
    return;
  SessionRecord session;
  session.startedMs = wallClock();
  session.day = dayOf(session.startedMs);
  session.method = material;
  session.source = Source;
  session_ = record->beginSession(session);
}

void CopyRecorder::itemCopied(const CopyItemResult& result, const CopyItemSettings& settings) {
  // Without a session from runStarted, nothing is written, even if a record has appeared since.
  LearningRecord* record = session_ ? record_() : nullptr;
  if (!record)
    return;
  const std::int64_t atMs = wallClock();
  CopyRecord copy;
  copy.sessionId = *session_;
  copy.atMs = atMs;
  copy.day = dayOf(atMs);
  copy.material = settings.material;
  copy.sent = result.sent;
  copy.typed = result.typed;
  copy.distance = result.alignment.distance;
  copy.score = result.score;
  copy.charWpm = settings.charWpm;
  copy.overallWpm = settings.overallWpm;
  copy.conditions = settings.conditions;
  copy.repeats = result.repeats;

  std::vector<AnswerRecord> answers;
  for (const SentCharacterOutcome& outcome : SentCharacterOutcomes(result.alignment)) {
    AnswerRecord a;
    a.sessionId = copy.sessionId;
    a.atMs = atMs;
    a.day = copy.day;
    a.sent = outcome.sent;
    a.typed = outcome.typed;
    a.correct = outcome.correct;
    a.timedOut = outcome.missed; // a missed character is an answer that never came
    a.charWpm = settings.charWpm;
    a.overallWpm = settings.overallWpm;
    a.method = settings.material;
    a.source = Source;
    a.conditions = settings.conditions;
    answers.push_back(a);
  }
  record->recordCopy(copy, answers);
}

void CopyRecorder::runEnded(int score) {
  const auto ended = qScopeGuard([this] { practiceEnded(); }); // after the session's last write
  LearningRecord* record = session_ ? record_() : nullptr;
  if (!record)
    return;
  // The session is cleared before it is ended, so a second runEnded writes nothing.
  const std::int64_t id = *std::exchange(session_, std::nullopt);
  // The session's rating is the score shown at its end, as the drill's is its mastery rating.
  record->endSession(id, wallClock(), QString(), score);
}

void CopyRecorder::finishWrites() {
  if (LearningRecord* record = record_())
    record->finishWrites();
}

} // namespace lerno
