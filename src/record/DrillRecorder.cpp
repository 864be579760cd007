#include "record/DrillRecorder.h"

#include "app/KeepOnScreen.h"
#include "app/TesterNew.h"
#include "conditions/LiveConditions.h"
#include "drill/DrillRules.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "record/RecordQueries.h"
#include "record/StatisticsWindow.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lerno::record {

namespace {
QString recordFile() {
  return QString::fromLatin1(RecordFileName);
}
} // namespace

DrillRecorder::DrillRecorder(TfrmTester& tester)
    : QObject(&tester), wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }), tester_(tester) {}

DrillRecorder::~DrillRecorder() {
  delete statistics_.data();
  writer_.reset(); // every queued answer is written before the program ends
}

void DrillRecorder::report(const QString& message) {
  if (tester_.DrillActive) {
    const qsizetype firstSentence = message.indexOf(QStringLiteral(". ")) + 1;
    tester_.SetStatusText(message.left(firstSentence > 0 ? firstSentence : message.size()) +
                          QStringLiteral(" More when you press <Stop Lerno>."));
    heldMessage_ += (heldMessage_.isEmpty() ? QString() : QStringLiteral("\n\n")) + message;
    return;
  }
  // Shown once the handler has returned, so the box never holds up a character.
  QMetaObject::invokeMethod(
      this, [message] { dialogs().warning(message); }, Qt::QueuedConnection);
}

bool DrillRecorder::startWriting() {
  if (unusable_)
    return false;
  if (writer_)
    return true;
  auto store = std::make_unique<RecordStore>(recordFile());
  const bool opened = store->open();
  if (const auto recovery = store->takeRecovery())
    recovered(*recovery, true);
  if (!opened) {
    unusable_ = true;
    report(failureMessage(store->failure(), recordFile(), store->failureDetail()));
    return false;
  }
  writer_ = std::make_unique<RecordWriter>(
      std::move(store),
      [this](Failure f, QString detail) {
        QMetaObject::invokeMethod(
            this, [this, f, detail] { writeFailed(f, detail); }, Qt::QueuedConnection);
      },
      [this](Recovery recovery) {
        QMetaObject::invokeMethod(
            this, [this, recovery] { recovered(recovery, true); }, Qt::QueuedConnection);
      });
  return true;
}

void DrillRecorder::writeFailed(Failure failure, const QString& detail) {
  unusable_ = true;
  session_.reset();
  report(failureMessage(failure, recordFile(), detail));
}

void DrillRecorder::recovered(const Recovery& recovery, bool byWriter) {
  report(recoveryMessage(recordFile(), recovery));
  if (recovery.kind != Recovery::Kind::Rebuilt)
    return;
  // The other store still has the damaged file open under its new name. The drill's session
  // keeps its number in the new file, so writing simply goes on there.
  if (byWriter)
    reader_.reset();
  else
    writer_.reset();
}

void DrillRecorder::finishWrites() {
  if (writer_)
    writer_->flush();
}

RecordWriter* DrillRecorder::writer() { return startWriting() ? writer_.get() : nullptr; }

RecordStore* DrillRecorder::reader() {
  finishWrites();
  if (!reader_) {
    // A record that cannot be read only leaves the statistics empty: the drill records on
    // through its own connection, so there is nothing to warn about here.
    auto store = openForReading(recordFile());
    if (const auto recovery = store->takeRecovery())
      recovered(*recovery, false);
    if (!store->isOpen())
      return nullptr;
    // Told on this thread as the damage is mended, so that no answer is written into the
    // damaged file once the new one has taken its place.
    store->setRecoveryHandler([this](const Recovery& recovery) { recovered(recovery, false); });
    reader_ = std::move(store);
  }
  return reader_.get();
}

QString DrillRecorder::methodName() const {
  return tester_.LernoMethodIndex() == 0 ? QStringLiteral("Varden") : QStringLiteral("Koch");
}

QString DrillRecorder::charsInUse() const {
  return tester_.CharOrder.left(
      std::clamp(tester_.CharsInUse, 0, static_cast<int>(tester_.CharOrder.size())));
}

void DrillRecorder::characterPlayed(std::uint32_t heardTick) {
  heardTick_ = heardTick;
  answerOpen_ = true;
  if (session_ || !startWriting())
    return;
  SessionRecord session;
  session.startedMs = wallClock();
  session.day = dayOf(session.startedMs);
  session.method = methodName();
  session.charsAtStart = charsInUse();
  // Once a drill: the answers need the session's number.
  session_ = writer_->call([session](RecordStore& store) { return store.beginSession(session); });
}

void DrillRecorder::addAnswer(QChar typed, bool correct, bool timedOut, bool stray) {
  if (!session_)
    return;
  AnswerRecord a;
  a.sessionId = *session_;
  a.atMs = wallClock();
  a.day = dayOf(a.atMs);
  a.sent = tester_.CharOrder.at(tester_.CurrentChar - 1);
  a.typed = typed;
  a.timedOut = timedOut;
  a.correct = correct;
  a.stray = stray;
  if (!timedOut)
    a.reactionMs =
        static_cast<int>(clock().tickMs() - heardTick_); // the tick wraps; the difference does not
  a.charWpm = tester_.CharSpeed;
  a.overallWpm = tester_.OverallSpeed;
  a.method = methodName();
  a.conditions = recordedConditions(liveConditions().settings());
  recordAnswer(a);
}

std::optional<std::int64_t> DrillRecorder::beginSession(const SessionRecord& session) {
  if (!startWriting())
    return std::nullopt;
  return writer_->call([session](RecordStore& store) { return store.beginSession(session); });
}

void DrillRecorder::endSession(std::int64_t id, std::int64_t endedMs, const QString& charsAtEnd, int rating) {
  if (!startWriting())
    return;
  writer_->post([=](RecordStore& store) { return store.endSession(id, endedMs, charsAtEnd, rating); });
}

void DrillRecorder::loadMemory() {
  if (memory_.loaded() || memoryUnreadable_)
    return;
  RecordStore* record = reader();
  if (!record || !memory_.load(*record)) {
    memoryUnreadable_ = true;
    return;
  }
  if (memory_.cacheStale() && startWriting())
    writer_->post([rows = memory_.cacheRows()](RecordStore& store) { return store.replaceCharacterMemory(rows); });
}

void DrillRecorder::recordAnswer(const AnswerRecord& answer) {
  // Loaded before the answer is written, so that the replay does not count it twice.
  loadMemory();
  auto rows = memory_.add(answer);
  if (!startWriting())
    return;
  writer_->post([answer](RecordStore& store) { return store.addAnswer(answer); });
  if (!rows.empty())
    writer_->post([rows = std::move(rows)](RecordStore& store) { return store.writeCharacterMemory(rows); });
}

void DrillRecorder::addCalibration(const CalibrationRecord& calibration) {
  memory_.unload();
  memoryUnreadable_ = false;
  if (!startWriting())
    return;
  writer_->post([calibration](RecordStore& store) { return store.addCalibration(calibration); });
}

const std::vector<review::CharacterMemory>& DrillRecorder::memories() {
  loadMemory();
  return memory_.memories();
}

const review::ReplaySettings& DrillRecorder::replaySettings() {
  loadMemory();
  return memory_.settings();
}

// One character heard is one answer: the first key or the time-out. Whatever the drill
// judges after it (a second try after a wrong key, the time-out that follows one, a repeat)
// is kept as stray, so that a mistake is not counted twice.
void DrillRecorder::keyJudged() {
  const bool correct = IsRightKey(tester_.LastKey, tester_.CharOrder.at(tester_.CurrentChar - 1));
  addAnswer(QChar::fromLatin1(tester_.LastKey), correct, false, !answerOpen_);
  answerOpen_ = false;
}

void DrillRecorder::answerTimedOut() {
  addAnswer(QChar(), false, true, !answerOpen_);
  answerOpen_ = false;
}

void DrillRecorder::drillStopped() {
  answerOpen_ = false;
  if (!heldMessage_.isEmpty()) {
    report(std::exchange(heldMessage_, QString()));
  }
  if (!session_ || !startWriting())
    return;
  const std::int64_t id = *session_;
  const std::int64_t endedMs = wallClock();
  const QString chars = charsInUse();
  const int rating = MasteryRating(tester_.AverageWeight, tester_.CharsInUse);
  writer_->post([=](RecordStore& store) { return store.endSession(id, endedMs, chars, rating); });
  session_.reset();
}

StatisticsWindow* DrillRecorder::statisticsWindow() const {
  return statistics_;
}

void DrillRecorder::practiseWeakCharacters() {
  RecordStore* record = reader();
  if (!record) {
    tester_.SetStatusText(QStringLiteral("The learning record cannot be read."));
    return;
  }
  RandomizeFromClock(); // new groups each time, as the group generator gives
  const auto text = weakCharacterText(*record, RandomDraw);
  if (!text) {
    tester_.SetStatusText(
        QStringLiteral("Nothing recorded yet: run a drill first, then practise your weak characters."));
    return;
  }
  tester_.Memo1->setPlainText(*text);
  tester_.SetStatusText(
      QStringLiteral("Your weakest characters come up most: press <Send Text> to hear them."));
}

void DrillRecorder::showStatistics() {
  if (!statistics_)
    statistics_ = new StatisticsWindow([this] { return reader(); }, [this] { return tester_.CharOrder; },
                                       wallClock, &tester_);
  statistics_->refresh();
  lerno::ShowNearMainWindow(statistics_, lerno::Placement::Centred);
}

DrillRecorder* installLearningRecord(TfrmTester& tester) {
  auto* recorder = new DrillRecorder(tester);
  const auto guardedCall = [recorder](void (DrillRecorder::*handler)()) {
    return [recorder, handler] { guarded([recorder, handler] { (recorder->*handler)(); }); };
  };
  auto* statistics = new QAction(QStringLiteral("&Statistics"), &tester);
  statistics->setObjectName(QStringLiteral("StatisticsMenuItem"));
  tester.menuBar()->insertAction(tester.MenuItem4->menuAction(), statistics);
  QAction* weak = tester.MenuItem1->addAction(QStringLiteral("Practice &Weak Characters"));
  weak->setObjectName(QStringLiteral("WeakCharactersMenuItem"));
  QObject::connect(statistics, &QAction::triggered, recorder, guardedCall(&DrillRecorder::showStatistics));
  QObject::connect(weak, &QAction::triggered, recorder, guardedCall(&DrillRecorder::practiseWeakCharacters));
  // Connected after the drill's own handler, so the stop has happened and the rating is known.
  QObject::connect(tester.LernoStopButton, &QPushButton::clicked, recorder,
                   guardedCall(&DrillRecorder::drillStopped));
  return recorder;
}

} // namespace lerno::record
