#include "drill/DrillRecorder.h"

#include "app/TesterNew.h"
#include "conditions/LiveConditions.h"
#include "drill/DrillRules.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "record/RecordQueries.h"

#include <QAction>
#include <QDateTime>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>

namespace lerno::record {

DrillRecorder::DrillRecorder(TfrmTester& tester, LearningRecord& record)
    : QObject(&tester), tester_(tester), record_(record) {
  warnElsewhere = [this](const QString& message) {
    // Shown once the handler has returned, so the box never holds up a character.
    QMetaObject::invokeMethod(
        this, [message] { dialogs().warning(message); }, Qt::QueuedConnection);
  };
  record_.warn = [this](const QString& message) { report(message); };
}

DrillRecorder::~DrillRecorder() = default;

void DrillRecorder::report(const QString& message) {
  if (tester_.DrillActive) {
    const qsizetype firstSentence = message.indexOf(QStringLiteral(". ")) + 1;
    tester_.SetStatusText(message.left(firstSentence > 0 ? firstSentence : message.size()) +
                          QStringLiteral(" More when you press <Stop Lerno>."));
    heldMessage_ += (heldMessage_.isEmpty() ? QString() : QStringLiteral("\n\n")) + message;
    return;
  }
  warnElsewhere(message);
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
  if (session_)
    return;
  SessionRecord session;
  session.startedMs = record_.wallClock();
  session.day = dayOf(session.startedMs);
  session.method = methodName();
  session.charsAtStart = charsInUse();
  // Once a drill: the answers need the session's number.
  session_ = record_.beginSession(session);
}

void DrillRecorder::addAnswer(QChar typed, bool correct, bool timedOut, bool stray) {
  if (!session_)
    return;
  AnswerRecord a;
  a.sessionId = *session_;
  a.atMs = record_.wallClock();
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
  record_.recordAnswer(a);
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
  if (!session_)
    return;
  record_.endSession(*session_, record_.wallClock(), charsInUse(),
                     MasteryRating(tester_.AverageWeight, tester_.CharsInUse));
  session_.reset();
}

void DrillRecorder::practiseWeakCharacters() {
  RecordStore* record = record_.reader();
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

DrillRecorder* installLearningRecord(TfrmTester& tester) {
  auto* recorder = new DrillRecorder(tester, *new LearningRecord(QString::fromLatin1(RecordFileName), &tester));
  const auto guardedCall = [recorder](void (DrillRecorder::*handler)()) {
    return [recorder, handler] { guarded([recorder, handler] { (recorder->*handler)(); }); };
  };
  QAction* weak = tester.MenuItem1->addAction(QStringLiteral("Practice &Weak Characters"));
  weak->setObjectName(QStringLiteral("WeakCharactersMenuItem"));
  QObject::connect(weak, &QAction::triggered, recorder, guardedCall(&DrillRecorder::practiseWeakCharacters));
  // Connected after the drill's own handler, so the stop has happened and the rating is known.
  QObject::connect(tester.LernoStopButton, &QPushButton::clicked, recorder,
                   guardedCall(&DrillRecorder::drillStopped));
  return recorder;
}

} // namespace lerno::record
