#include "copy/CopyRecorder.h"

#include "record/RecordWriter.h"

#include <QDateTime>

namespace lerno {

using namespace record;

namespace {
const QString Source = QStringLiteral("copy");
} // namespace

CopyRecorder::CopyRecorder(std::function<RecordWriter*()> writer, QObject* parent)
    : QObject(parent), wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }),
      writer_(std::move(writer)) {}

void CopyRecorder::runStarted(const QString& material) {
  session_.reset();
  RecordWriter* writer = writer_();
  if (!writer)
    return;
  SessionRecord session;
  session.startedMs = wallClock();
  session.day = dayOf(session.startedMs);
  session.method = material;
  session.source = Source;
  session_ = writer->call([session](RecordStore& store) { return store.beginSession(session); });
}

void CopyRecorder::itemCopied(const CopyItemResult& result, const CopyItemSettings& settings) {
  RecordWriter* writer = session_ ? writer_() : nullptr;
  if (!writer)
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
  writer->post([copy, answers](RecordStore& store) {
    return store.addCopy(copy) && (answers.empty() || store.addAnswers(answers));
  });
}

void CopyRecorder::runEnded(int score) {
  RecordWriter* writer = session_ ? writer_() : nullptr;
  if (!writer)
    return;
  const std::int64_t id = *session_, endedMs = wallClock();
  session_.reset();
  // The session's rating is the score shown at its end, as the drill's is its mastery rating.
  writer->post(
      [id, endedMs, score](RecordStore& store) { return store.endSession(id, endedMs, QString(), score); });
}

void CopyRecorder::finishWrites() {
  if (RecordWriter* writer = writer_())
    writer->flush();
}

} // namespace lerno
