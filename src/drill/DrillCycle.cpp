// The character drill's handlers: start, start sending, stop, the two timers and the keys.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "drill/DrillRules.h"
#include "platform/Accessibility.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "platform/Random.h"
#include "practice/PracticeHost.h"
#include "drill/DrillRecorder.h"
#include "sound/SoundUnit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>
#include <QTimer>
#include <optional>

using lerno::UpCase;

namespace {

constexpr int StartCountCap = 40; // characters
// The band's noise and other station sound from "Start Sending" to "Stop Lerno".
const QString DrillPractice = QStringLiteral("drill");

// The count in the start box. With no character in use there is nothing to choose from and
// no average to take, so a count below 1 is refused; one above the order's length is capped,
// and both boxes show the cap.
int startCount(TfrmTester& w) {
  const int count = lerno::StrToInt(w.StartNumEdit->text());
  if (count < 1)
    lerno::raise(QStringLiteral("\"%1\" is too few characters to start: enter a number from 1 to %2.")
                     .arg(w.StartNumEdit->text())
                     .arg(StartCountCap));
  if (count > StartCountCap) {
    w.StartNumEdit->setText(QString::number(StartCountCap));
    w.UsingEdit->setText(QString::number(StartCountCap));
    return StartCountCap;
  }
  return count;
}

// Adds the character the drill shows at the end of the box without starting a new line, and
// says it to a screen reader.
void appendToText(QPlainTextEdit* box, QChar c) {
  QTextCursor cursor(box->document());
  cursor.movePosition(QTextCursor::End);
  cursor.insertText(QString(c));
  lerno::Announce(*box->window(), QString(c));
}

} // namespace

int TfrmTester::Floor(double x) const { return lerno::Floor(x); }

void TfrmTester::GenerateCharacter() {
  const auto choice = lerno::ChooseCharacter(
      std::span<const double>(ErrorWeight).subspan(1, static_cast<std::size_t>(CharsInUse)),
      RepeatCount, CurrentChar, lerno::RandomDraw);
  CurrentChar = choice.position;
  RepeatCount = choice.repeatCount;
}

void TfrmTester::LernoButtonClick() {
  // Check the count before anything changes, so a bad box leaves the drill, running or
  // not, as it was.
  const int count = startCount(*this);

  for (QWidget* w : {static_cast<QWidget*>(SpinEdit1), static_cast<QWidget*>(Label14),
                     static_cast<QWidget*>(Label12), static_cast<QWidget*>(edit2),
                     static_cast<QWidget*>(btnLoadText), static_cast<QWidget*>(Memo1),
                     static_cast<QWidget*>(Label1), static_cast<QWidget*>(edTextNumber),
                     static_cast<QWidget*>(cbShowText)})
    w->hide();
  cbShowText->setChecked(true);
  cbShowTextClick();
  DrillActive = true;
  StartNumLabel->show();
  StartNumEdit->show();
  LernoSendButton->setEnabled(true);
  UsingEdit->setText(StartNumEdit->text());
  ShowChartPanel();
  CharsInUse = count;

  AnswerAllowance = lerno::StartAllowance;
  AnswerCountdown = AnswerAllowance;
  WeightStep = 0.2;
  MaxChars = 40;
  AverageWeightLimit = 0.5;
  MaxWeightLimit = 0.6;
  RepeatCount = 2.0;
  CurrentChar = 1;
  MaxWeight = 1.0;
  WeightFloor = 0.39;
  lerno::RandomizeFromClock();
  Memo1->clear();
  for (int i = 1; i <= MaxChars; ++i)
    ErrorWeight[static_cast<std::size_t>(i)] = MaxWeight;
  ShowHistogram();
  Timer2->start();

  LernoButton->setEnabled(false);
  LernoSendButton->setEnabled(true);
  btnLoadFile->setEnabled(false);
  btnSendText->setEnabled(false);
  btnAbort_Show->setEnabled(false);
  LernoStopButton->setEnabled(true);
  SetStatusText(QStringLiteral("Enter number of characters to start, then press <Start Sending> button."));
  rgLernoMethod->setEnabled(false);
}

void TfrmTester::LernoSendButtonClick() {
  SetStatusText(QStringLiteral("Type each character you hear, or wait:  Press <Stop Lerno> button to stop."));
  Timer2->start();
  UsingEdit->setText(StartNumEdit->text());
  const int count = startCount(*this);
  CharsInUse = count;
  CurrentChar = count;
  if (count > 1) {
    for (int i = 1; i <= count; ++i)
      ErrorWeight[static_cast<std::size_t>(i)] = WeightStep;
  }
  AverageErrors();
  ShowHistogram();
  DrillSending = true;
  if (DrillActive)
    WindowSetHost()->beginPractice(DrillPractice, [this](const QString& text) { SetStatusText(text); });
  LernoSendButton->setEnabled(false);
  UsingEdit->show();
  Label11->show();
}

void TfrmTester::LernoStopButtonClick() {
  DrillActive = false;
  Label11->hide();
  StartNumEdit->hide();
  StartNumLabel->hide();
  Memo1->show();
  cbShowText->show();
  DrillSending = false;
  WindowSetHost()->endPractice(DrillPractice);
  Timer1->stop();
  Timer2->stop();
  ShowHistogram();

  LernoButton->setEnabled(true);
  btnLoadText->show();
  Label1->show();
  edTextNumber->show();
  UsingEdit->hide();
  btnLoadFile->setEnabled(true);
  btnSendText->setEnabled(true);
  btnAbort_Show->setEnabled(true);
  // Stopped before sending began, "Start Sending" would leave a drill that cannot be stopped.
  LernoSendButton->setEnabled(false);
  LernoStopButton->setEnabled(false);
  rgLernoMethod->setEnabled(true);

  Memo1->clear();
  Memo1->appendPlainText(QStringLiteral("Your current mastery rating is %1")
                             .arg(lerno::MasteryRating(AverageWeight, CharsInUse)));
  Memo1->appendPlainText(QStringLiteral("When this is 100, you will have mastered all of the characters."));
  Memo2->hide();
  cbQuickscreen->setChecked(false);
  SetStatusText(QStringLiteral("Here's how you did.  I'm Ready to go again."));
}

void TfrmTester::Timer2Timer() {
  Timer2->stop();
  if (!(DrillActive && DrillSending))
    return;
  GenerateCharacter();
  // A character that cannot be played (a bad rise/fall time, say) is timed as if it had been
  // heard, so the drill goes on. Its error is shown once for a run of such characters: the
  // answer timer must not stack up one box per character.
  std::optional<QString> playError;
  try {
    SendLernoCharacter();
  } catch (const std::exception& e) {
    playError = QString::fromStdString(e.what());
  }
  // Reaction times count from the moment the learner heard the last tone, by the output's
  // own clock; a character that made no sound counts as heard now.
  LearningRecord->characterPlayed(frmSoundUnit->toneEndTick().value_or(lerno::clock().tickMs()));
  AwaitingAnswer = true;
  AnswerCountdown = AnswerAllowance;
  Timer1->start();
  const bool firstFailure = playError && !DrillPlaybackFailing;
  DrillPlaybackFailing = playError.has_value();
  if (firstFailure)
    lerno::raise(*playError);
}

void TfrmTester::SendLernoCharacter() {
  const char c = UpCase(CharOrder.at(CurrentChar - 1).toLatin1());
  const auto wait = static_cast<std::uint32_t>(DitMs); // milliseconds, truncated
  if (wait > 0)
    lerno::clock().sleepMs(wait);
  // Back as soon as the last tone has sounded: a key pressed in the (Farnsworth) silence after
  // it is then judged, and timed, when it comes.
  frmSoundUnit->PlayChar(c, lerno::PlayUntil::ToneEnd);
}

void TfrmTester::Timer1Timer() {
  // The text sender's pause holds the answer timer; the countdown waits with it.
  if (Paused)
    return;
  if (AwaitingAnswer) {
    AnswerCountdown -= 1;
    if (AnswerCountdown > 0)
      return;
    AnswerAllowance = lerno::AllowanceAfterTimeout(AnswerAllowance);
    RepeatCount = 2.0;
    AwaitingAnswer = false;
    const QChar missed = CharOrder.at(CurrentChar - 1);
    appendToText(Memo1, ShowUppercase ? UpCase(missed) : missed);
    auto& weight = ErrorWeight[static_cast<std::size_t>(CurrentChar)];
    weight = lerno::WeightAfterMiss(weight, WeightStep, MaxWeight);
    LearningRecord->answerTimedOut();
  }

  // Cycle end.
  AverageErrors();
  ShowHistogram();
  if (lerno::NextCharacterJoins({AverageWeight, HighestWeight}, AverageWeightLimit, MaxWeightLimit,
                                CharsInUse, MaxChars)) {
    ++CharsInUse;
    if (CharsInUse > 2) {
      Memo2->hide();
      cbQuickscreen->setChecked(false);
    }
    CurrentChar = CharsInUse;
    RepeatCount = 2.0;
    UsingEdit->setText(QString::number(CharsInUse));
    Memo1->clear();
  }
  Timer1->stop();
  Timer2->start();
}

void TfrmTester::FormKeyPress(char& key) {
  if (!DrillActive)
    return;
  LastKey = key;
  ProcessInput();
}

void TfrmTester::ProcessInput() {
  AnswerAllowance = lerno::AllowanceForKey(AnswerAllowance, AnswerCountdown);
  auto& weight = ErrorWeight[static_cast<std::size_t>(CurrentChar)];
  if (lerno::IsRightKey(LastKey, CharOrder.at(CurrentChar - 1))) {
    AnswerAllowance = lerno::AllowanceAfterRightAnswer(AnswerAllowance, AnswerCountdown);
    appendToText(Memo1, QChar::fromLatin1(ShowUppercase ? UpCase(LastKey) : LastKey));
    weight = lerno::WeightAfterRightAnswer(weight, WeightStep, WeightFloor);
    AwaitingAnswer = false;
  } else {
    weight = lerno::WeightAfterMiss(weight, WeightStep, MaxWeight);
  }
  LearningRecord->keyJudged();
}

void TfrmTester::AverageErrors() {
  const auto summary = lerno::SummariseWeights(
      std::span<const double>(ErrorWeight).subspan(1, static_cast<std::size_t>(CharsInUse)));
  AverageWeight = summary.average;
  HighestWeight = summary.highest;
}

void TfrmTester::rgLernoMethodClick() {
  CharOrder = LernoMethodIndex() == 0 ? VardenOrder : KochOrder;
}
