#include "copy/CopyRecorder.h"

#include "platform/Dialogs.h"
#include "record/RecordWriter.h"

#include <QDateTime>

namespace lerno {

using namespace record;

namespace {
QString recordFile() {
  return QString::fromLatin1(RecordFileName);
}
const QString Source = QStringLiteral("copy");
} // namespace

CopyRecorder::CopyRecorder(QObject* parent)
    : QObject(parent), wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }) {}

CopyRecorder::~CopyRecorder() = default; // the writer finishes what is queued

void CopyRecorder::report(const QString& message) {
  // After the handler has returned, so that the box never holds up an item.
  QMetaObject::invokeMethod(
      this, [message] { dialogs().warning(message); }, Qt::QueuedConnection);
}

bool CopyRecorder::startWriting() {
  if (unusable_)
    return false;
  if (writer_)
    return true;
  auto store = std::make_unique<RecordStore>(recordFile());
  const bool opened = store->open();
  if (const auto recovery = store->takeRecovery())
    report(recoveryMessage(recordFile(), *recovery));
  if (!opened) {
    unusable_ = true;
    report(failureMessage(store->failure(), recordFile(), store->failureDetail()));
    return false;
  }
  writer_ = std::make_unique<RecordWriter>(
      std::move(store),
      [this](Failure failure, QString detail) {
        QMetaObject::invokeMethod(
            this,
            [this, failure, detail] {
              unusable_ = true;
              session_.reset();
              report(failureMessage(failure, recordFile(), detail));
            },
            Qt::QueuedConnection);
      },
      [this](Recovery recovery) {
        QMetaObject::invokeMethod(
            this, [this, recovery] { report(recoveryMessage(recordFile(), recovery)); },
            Qt::QueuedConnection);
      });
  return true;
}

void CopyRecorder::runStarted(const QString& material) {
  session_.reset();
  if (!startWriting())
    return;
  SessionRecord session;
  session.startedMs = wallClock();
  session.day = dayOf(session.startedMs);
  session.method = material;
  session.source = Source;
  session_ = writer_->call([session](RecordStore& store) { return store.beginSession(session); });
}

void CopyRecorder::itemCopied(const CopyItemResult& result, const CopyItemSettings& settings) {
  if (!session_ || !startWriting())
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
  writer_->post([copy, answers](RecordStore& store) {
    return store.addCopy(copy) && (answers.empty() || store.addAnswers(answers));
  });
}

void CopyRecorder::runEnded(int score) {
  if (!session_ || !startWriting())
    return;
  const std::int64_t id = *session_, endedMs = wallClock();
  session_.reset();
  // The session's rating is the score shown at its end, as the drill's is its mastery rating.
  writer_->post(
      [id, endedMs, score](RecordStore& store) { return store.endSession(id, endedMs, QString(), score); });
}

void CopyRecorder::finishWrites() {
  if (writer_)
    writer_->flush();
}

} // namespace lerno
