#include "record/DrillRecorder.h"

#include "app/TesterNew.h"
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

DrillRecorder::DrillRecorder(TfrmTester& tester)
    : QObject(&tester), wallClock([] { return QDateTime::currentMSecsSinceEpoch(); }), tester_(tester) {}

DrillRecorder::~DrillRecorder() { delete statistics_.data(); }

RecordStore* DrillRecorder::store() {
  if (unusable_)
    return nullptr;
  if (!store_) {
    store_ = std::make_unique<RecordStore>(QString::fromLatin1(RecordFileName));
    if (!store_->open()) {
      reportFailure();
      return nullptr;
    }
    // A damaged file was set aside and a fresh record started: say so, and go on recording.
    if (store_->failure() == Failure::Corrupt)
      reportFailure();
  }
  return store_.get();
}

void DrillRecorder::reportFailure() {
  const bool reopened = store_ && store_->isOpen();
  const QString message = failureMessage(store_->failure(), QString::fromLatin1(RecordFileName),
                                         store_->setAsideAs(), reopened, store_->failureDetail());
  if (!reopened) {
    unusable_ = true;
    store_.reset();
    session_.reset();
  }
  // Shown once the drill's handler has returned, so the box never holds up a character.
  QMetaObject::invokeMethod(this, [message] { dialogs().warning(message); }, Qt::QueuedConnection);
}

QString DrillRecorder::methodName() const {
  return tester_.LernoMethodIndex() == 0 ? QStringLiteral("Varden") : QStringLiteral("Koch");
}

QString DrillRecorder::charsInUse() const {
  return tester_.CharOrder.left(std::clamp(tester_.CharsInUse, 0, static_cast<int>(tester_.CharOrder.size())));
}

void DrillRecorder::characterPlayed() {
  playedTick_ = clock().tickMs();
  answerOpen_ = true;
  if (session_)
    return;
  RecordStore* record = store();
  if (!record)
    return;
  SessionRecord session;
  session.startedMs = wallClock();
  session.day = dayOf(session.startedMs);
  session.method = methodName();
  session.charsAtStart = charsInUse();
  session_ = record->beginSession(session);
  if (!session_)
    reportFailure();
}

void DrillRecorder::addAnswer(QChar typed, bool correct, bool timedOut, bool stray) {
  if (!session_ || !store_)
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
    a.reactionMs = static_cast<int>(clock().tickMs() - playedTick_); // the tick wraps; the difference does not
  a.charWpm = tester_.CharSpeed;
  a.overallWpm = tester_.OverallSpeed;
  a.method = methodName();
  if (!store_->addAnswer(a))
    reportFailure();
}

void DrillRecorder::keyJudged() {
  const bool correct = IsRightKey(tester_.LastKey, tester_.CharOrder.at(tester_.CurrentChar - 1));
  addAnswer(QChar::fromLatin1(tester_.LastKey), correct, false, !answerOpen_);
  if (correct)
    answerOpen_ = false;
}

void DrillRecorder::answerTimedOut() {
  addAnswer(QChar(), false, true, false);
  answerOpen_ = false;
}

void DrillRecorder::drillStopped() {
  answerOpen_ = false;
  if (!session_ || !store_)
    return;
  const int rating = MasteryRating(tester_.AverageWeight, tester_.CharsInUse);
  const bool ended = store_->endSession(*session_, wallClock(), charsInUse(), rating);
  session_.reset();
  if (!ended)
    reportFailure();
}

void DrillRecorder::practiseWeakCharacters() {
  RecordStore* record = store();
  const auto text = record ? weakCharacterText(*record, RandomDraw) : std::nullopt;
  if (!text) {
    tester_.SetStatusText(QStringLiteral("Nothing recorded yet: run a drill first, then practise your weak characters."));
    return;
  }
  tester_.Memo1->setPlainText(*text);
  tester_.SetStatusText(QStringLiteral("Your weakest characters come up most: press <Send Text> to hear them."));
}

StatisticsWindow* DrillRecorder::statisticsWindow() const { return statistics_; }

void DrillRecorder::showStatistics() {
  if (!statistics_)
    statistics_ = new StatisticsWindow([this] { return store(); }, [this] { return tester_.CharOrder; },
                                       wallClock);
  statistics_->refresh();
  statistics_->show();
  statistics_->raise();
  statistics_->activateWindow();
}

DrillRecorder* installLearningRecord(TfrmTester& tester) {
  auto* recorder = new DrillRecorder(tester);
  auto* statistics = new QAction(QStringLiteral("Statistics"), &tester);
  statistics->setObjectName(QStringLiteral("StatisticsMenuItem"));
  tester.menuBar()->insertAction(tester.MenuItem4->menuAction(), statistics);
  QAction* weak = tester.MenuItem1->addAction(QStringLiteral("Practice Weak Characters"));
  weak->setObjectName(QStringLiteral("WeakCharactersMenuItem"));
  // Each runs inside the guard, like every handler of the main window.
  QObject::connect(statistics, &QAction::triggered, recorder, [recorder] { guarded([recorder] { recorder->showStatistics(); }); });
  QObject::connect(weak, &QAction::triggered, recorder, [recorder] { guarded([recorder] { recorder->practiseWeakCharacters(); }); });
  // Connected after the drill's own handler, so the stop has happened and the rating is known.
  QObject::connect(tester.LernoStopButton, &QPushButton::clicked, recorder, [recorder] { guarded([recorder] { recorder->drillStopped(); }); });
  return recorder;
}

} // namespace lerno::record
