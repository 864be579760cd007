/*
 * These tests drive the main window's character drill through its own handlers: buttons are
 * clicked, the send timer (Timer2) and answer timer (Timer1) are ticked by hand, and keys go to
 * FormKeyPress. Played sound, error dialogs and sleeps are read from the fixture's capture,
 * dialogs and clock. A cycle runs in order: a send tick plays one character and starts the answer
 * timer, then a right key or eight answer ticks close the answer. A time-out ends the cycle on its
 * own tick; after a right key, the next answer tick ends it and restarts the send timer.
 */
#include "drill/ProgressChart.h"
#include "platform/Errors.h"
#include "support/AppFixture.h"
#include "support/PlayedChars.h"
#include "support/QtPrinters.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

namespace lerno::test {
namespace {

// Drives a drill through its handlers: buttons clicked, timers ticked by hand, keys typed.
class Drill : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }

  TfrmTester& t() { return tester(); }
  // Start Lerno reads its count from StartNumEdit, the same box Start Sending reads.
  void start(const QString& count = QStringLiteral("1")) {
    t().StartNumEdit->setText(count);
    t().LernoButton->click();
  }
  void startSending(const QString& count) {
    t().StartNumEdit->setText(count);
    t().LernoSendButton->click();
  }
  // "Start Lerno", then "Start Sending" with the given count.
  void begin(const QString& count) {
    start();
    startSending(count);
  }
  void stop() { t().LernoStopButton->click(); }
  // One tick of the send timer; it must be enabled, as a real tick needs.
  // One tick of the send timer, through the guard as a real tick runs; it must be enabled.
  void sendTick() {
    // A failed ASSERT in a helper returns only from the helper, so the calling test carries on
    // after the failure is reported.
    ASSERT_TRUE(t().Timer2->isActive());
    lerno::guarded([this] { t().Timer2Timer(); });
  }
  void setRiseFall(const char* text) {
    // Text set on the spin box's own line edit is not checked by a validator, so values such as
    // "abc" reach the drill unchanged.
    t().SpinEdit2->findChild<QLineEdit*>()->setText(QString::fromLatin1(text));
  }
  void answerTick() {
    ASSERT_TRUE(t().Timer1->isActive());
    // This calls Timer1Timer directly, not through lerno::guarded as sendTick does.
    t().Timer1Timer();
  }
  void answerTicks(int count) {
    for (int tick = 0; tick < count; ++tick)
      answerTick();
  }
  void type(char key) { t().FormKeyPress(key); }
  // Sends a character and answers it right at once, then ends the cycle.
  void sendAndAnswerRight() {
    sendTick();
    // CurrentChar is the 1-based position in CharOrder of the character just sent, so this types
    // its right answer.
    type(t().CharOrder.at(t().CurrentChar - 1).toLatin1());
    answerTick();
  }
  QString heard() { return playedChars(*capture, sound()); }
  // ErrorWeight is read at the same 1-based position the drill uses for characters.
  double weight(int position) { return t().ErrorWeight[static_cast<std::size_t>(position)]; }
  QString memo() { return t().Memo1->toPlainText(); }
};

TEST_F(Drill, ButtonsSetTheirControls) {
  t().Memo1->setPlainText(QStringLiteral("old text"));
  start(QStringLiteral("3"));
  EXPECT_FALSE(t().LernoButton->isEnabled());
  EXPECT_TRUE(t().LernoSendButton->isEnabled());
  EXPECT_TRUE(t().LernoStopButton->isEnabled());
  EXPECT_FALSE(t().rgLernoMethod->isEnabled());
  for (QPushButton* b : {t().btnLoadFile, t().btnSendText, t().btnAbort_Show})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{t().btnLoadText, t().Label1, t().edTextNumber,
                                                    t().SpinEdit1, t().Label14, t().Label12,
                                                    t().edit2, t().cbShowText})
    EXPECT_FALSE(w->isVisibleTo(&t())) << w->objectName().toStdString();
  EXPECT_TRUE(t().cbShowText->isChecked());
  EXPECT_TRUE(t().Memo1->isVisibleTo(&t()));
  EXPECT_EQ(memo(), QString());
  EXPECT_TRUE(t().StartNumLabel->isVisibleTo(&t()));
  EXPECT_TRUE(t().StartNumEdit->isVisibleTo(&t()));
  EXPECT_EQ(t().UsingEdit->text(), QStringLiteral("3"));
  EXPECT_TRUE(t().Panel2->isVisibleTo(&t()));
  // The send timer already runs after Start Lerno, yet it plays nothing until Start Sending.
  EXPECT_TRUE(t().Timer2->isActive());
  EXPECT_TRUE(t().DrillActive);
  EXPECT_FALSE(t().DrillSending);
  EXPECT_EQ(t().StatusText(),
            QStringLiteral("Enter number of characters to start, then press <Start Sending> button."));

  startSending(QStringLiteral("3"));
  EXPECT_FALSE(t().LernoSendButton->isEnabled());
  EXPECT_TRUE(t().UsingEdit->isVisibleTo(&t()));
  EXPECT_TRUE(t().Label11->isVisibleTo(&t()));
  EXPECT_TRUE(t().Timer2->isActive());
  EXPECT_TRUE(t().DrillSending);
  EXPECT_EQ(t().StatusText(),
            QStringLiteral("Type each character you hear, or wait:  Press <Stop Lerno> button to stop."));

  // A send tick starts the answer timer; Stop must then halt both timers.
  sendTick();
  EXPECT_TRUE(t().Timer1->isActive());
  stop();
  EXPECT_TRUE(t().LernoButton->isEnabled());
  EXPECT_FALSE(t().LernoStopButton->isEnabled());
  EXPECT_FALSE(t().LernoSendButton->isEnabled());
  EXPECT_TRUE(t().rgLernoMethod->isEnabled());
  for (QPushButton* b : {t().btnLoadFile, t().btnSendText, t().btnAbort_Show})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{t().btnLoadText, t().Label1, t().edTextNumber,
                                                    t().Memo1, t().cbShowText, t().Panel2})
    EXPECT_TRUE(w->isVisibleTo(&t())) << w->objectName().toStdString();
  for (QWidget* w : std::initializer_list<QWidget*>{t().Label11, t().StartNumEdit, t().StartNumLabel,
                                                    t().UsingEdit, t().Memo2})
    EXPECT_FALSE(w->isVisibleTo(&t())) << w->objectName().toStdString();
  EXPECT_FALSE(t().cbQuickscreen->isChecked());
  EXPECT_FALSE(t().Timer1->isActive());
  EXPECT_FALSE(t().Timer2->isActive());
  EXPECT_FALSE(t().DrillActive);
  EXPECT_FALSE(t().DrillSending);
  EXPECT_EQ(t().StatusText(), QStringLiteral("Here's how you did.  I'm Ready to go again."));
}

// Each right answer lowers the first weight by 0.2 from 1.0. After two it is 0.6, which still
// keeps a newcomer out; after the third, at 0.4, the second character joins at weight 1.0.
TEST_F(Drill, StartCountOneNeedsThreeRightAnswersBeforeTheSecondJoins) {
  begin(QStringLiteral("1"));
  EXPECT_EQ(weight(1), 1.0) << "a count of 1 keeps its weight";
  for (int answer = 1; answer <= 3; ++answer) {
    EXPECT_EQ(t().CharsInUse, 1) << "before answer " << answer;
    sendAndAnswerRight();
  }
  EXPECT_EQ(heard(), QStringLiteral("QQQ"));
  EXPECT_EQ(t().CharsInUse, 2);
  EXPECT_EQ(t().UsingEdit->text(), QStringLiteral("2"));
  EXPECT_EQ(memo(), QString()) << "emptied when the character joined";
  EXPECT_NEAR(weight(1), 0.4, 1e-9);
  EXPECT_EQ(weight(2), 1.0);
  EXPECT_TRUE(t().cbQuickscreen->isChecked()) << "the quick-start box goes with the third character";

  // The newcomer is sent twice before weighted choice resumes.
  sendTick();
  type('7');
  answerTick();
  sendTick();
  EXPECT_EQ(heard(), QStringLiteral("QQQ77"));
  EXPECT_EQ(clock.slept, 5u * 100u) << "one dit of 100 ms before each character at 12 wpm";
}

// A start count of 5 puts every weight at 0.2, all below 0.6. One right answer on the newest
// character, position 5 ("0"), therefore brings in the sixth ("9") at 1.0, which is then sent
// twice. The quick-start box stays unticked, unlike when the third character joins.
TEST_F(Drill, StartCountFiveSendsTheNewestAndAddsTheSixthAtOnce) {
  begin(QStringLiteral("5"));
  EXPECT_EQ(t().CharsInUse, 5);
  for (int position = 1; position <= 5; ++position)
    EXPECT_EQ(weight(position), 0.2) << position;
  EXPECT_EQ(weight(6), 1.0);
  sendAndAnswerRight();
  EXPECT_EQ(t().CharsInUse, 6);
  EXPECT_FALSE(t().Memo2->isVisibleTo(&t()));
  EXPECT_FALSE(t().cbQuickscreen->isChecked());
  sendTick();
  type('9');
  answerTick();
  sendTick();
  EXPECT_EQ(heard(), QStringLiteral("099"));
}

// Counts above 40 are cut to 40 in both edits. The first character sent is the 40th ("/"), and
// with no 41st the count stays at 40.
TEST_F(Drill, StartCountAboveFortyIsCapped) {
  begin(QStringLiteral("55"));
  EXPECT_EQ(t().StartNumEdit->text(), QStringLiteral("40"));
  EXPECT_EQ(t().UsingEdit->text(), QStringLiteral("40"));
  EXPECT_EQ(t().CharsInUse, 40);
  sendAndAnswerRight();
  EXPECT_EQ(heard(), QStringLiteral("/"));
  EXPECT_EQ(t().CharsInUse, 40) << "no character left to add";
}

// Each refused count leaves sending off and the button usable, and a send tick then plays nothing.
// A good count afterwards starts normally, first playing "7", the newer of two.
TEST_F(Drill, BadStartCountsAreRefusedAndCanBeCorrected) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"abc", "\"abc\" is an invalid integer"},
      {"", "\"\" is an invalid integer"},
      {"0", "\"0\" is too few characters to start: enter a number from 1 to 40."},
      {"-3", "\"-3\" is too few characters to start: enter a number from 1 to 40."},
  };
  start();
  for (const auto& c : cases) {
    dialogs.errors.clear();
    startSending(QString::fromLatin1(c.text));
    EXPECT_EQ(dialogs.errors, QStringList{QString::fromLatin1(c.message)}) << c.text;
    EXPECT_FALSE(t().DrillSending) << c.text;
    EXPECT_TRUE(t().LernoSendButton->isEnabled()) << c.text;
    // This tick runs unguarded; with sending off it must not play anything.
    t().Timer2Timer();
    EXPECT_TRUE(capture->segments.empty()) << c.text;
  }
  startSending(QStringLiteral("2"));
  EXPECT_TRUE(t().DrillSending);
  sendTick();
  EXPECT_EQ(heard(), QStringLiteral("7"));
}

// A bad count at Start Lerno is caught before anything changes: no drill or timer starts, and the
// buttons, window height and status stay the same.
TEST_F(Drill, StartWithABadCountChangesNothing) {
  const QString status = t().StatusText();
  const int height = t().height();
  start(QStringLiteral("x1"));
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("\"x1\" is an invalid integer")});
  EXPECT_FALSE(t().DrillActive);
  EXPECT_TRUE(t().LernoButton->isEnabled());
  EXPECT_FALSE(t().LernoStopButton->isEnabled());
  EXPECT_FALSE(t().LernoSendButton->isEnabled());
  EXPECT_FALSE(t().Timer2->isActive());
  EXPECT_EQ(t().UsingEdit->text(), QStringLiteral("1"));
  EXPECT_EQ(t().height(), height);
  EXPECT_EQ(t().StatusText(), status);
  EXPECT_TRUE(t().rgLernoMethod->isEnabled());
}

// Two wrong keys raise position 5 from 0.2 to 0.6 without closing the answer. The eighth answer
// tick times out, echoes the character, raises the weight to 0.8 and ends the cycle. With a weight
// at 0.6 or above, no character joins.
TEST_F(Drill, MissesAndTimeOutsRaiseTheWeight) {
  begin(QStringLiteral("5"));
  sendTick(); // position 5, "0"
  type('x');
  type('o');
  EXPECT_NEAR(weight(5), 0.6, 1e-9);
  EXPECT_TRUE(t().AwaitingAnswer) << "a wrong key leaves the answer open";
  EXPECT_EQ(memo(), QString()) << "nothing echoed for a wrong key";
  answerTicks(7);
  EXPECT_TRUE(t().AwaitingAnswer);
  answerTick();
  EXPECT_FALSE(t().AwaitingAnswer);
  EXPECT_EQ(memo(), QStringLiteral("0"));
  EXPECT_NEAR(weight(5), 0.8, 1e-9);
  EXPECT_EQ(t().AnswerAllowance, 8.0);
  EXPECT_EQ(t().CharsInUse, 5) << "no character joins while one weight is 0.6 or more";
  EXPECT_FALSE(t().Timer1->isActive());
  // Missed again: 0.8 stays 0.8; the missed character comes twice more.
  sendTick();
  type('x');
  EXPECT_NEAR(weight(5), 0.8, 1e-9);
  answerTicks(8);
  sendTick();
  EXPECT_EQ(heard(), QStringLiteral("000"));
}

// A right key echoes in the case it was typed, and each further right key echoes again. A time-out
// echoes the character in lower case, or in upper case once ShowUppercase is set, which also
// upper-cases a typed "q".
TEST_F(Drill, AnswersEchoAsTypedAndTimeOutsInTheOrdersCase) {
  begin(QStringLiteral("1"));
  sendTick();
  type('Q');
  type('q');
  EXPECT_EQ(memo(), QStringLiteral("Qq")) << "each further right key echoes again";
  answerTick();
  sendTick();
  answerTicks(8);
  EXPECT_EQ(memo(), QStringLiteral("Qqq"));
  t().ShowUppercase = true;
  sendTick();
  type('q');
  EXPECT_EQ(memo(), QStringLiteral("QqqQ"));
  answerTick();
  sendTick();
  answerTicks(8);
  EXPECT_EQ(memo(), QStringLiteral("QqqQQ"));
}

// Answering after one tick brings the allowance from 8 to 7.75, and a time-out then raises it to
// 7.875. A key typed after that time-out, against the missed character, raises it to 8.0 and is
// still echoed.
TEST_F(Drill, AllowanceFollowsTheAnswerTimes) {
  begin(QStringLiteral("1"));
  sendTick();
  answerTick();
  type('q'); // after one tick
  EXPECT_EQ(t().AnswerAllowance, 7.75);
  answerTick();
  sendTick();
  answerTicks(7);
  EXPECT_TRUE(t().AwaitingAnswer) << "7.75 times out on the eighth tick";
  answerTick();
  EXPECT_EQ(t().AnswerAllowance, 7.875);
  type('q'); // late, against the missed character
  EXPECT_EQ(t().AnswerAllowance, 8.0);
  EXPECT_EQ(memo(), QStringLiteral("qqq"));
}

// While Paused, the countdown stays at 7 (one tick below the allowance of 8) and never times out.
// A right key still closes the answer, but the send timer waits for an answer tick after the pause
// ends.
TEST_F(Drill, PauseFreezesTheCountdown) {
  begin(QStringLiteral("1"));
  sendTick();
  answerTick();
  t().Paused = true;
  answerTicks(10);
  EXPECT_EQ(t().AnswerCountdown, 7.0);
  EXPECT_TRUE(t().AwaitingAnswer);
  type('q');
  EXPECT_FALSE(t().AwaitingAnswer) << "a right answer still closes during the pause";
  answerTick();
  EXPECT_FALSE(t().Timer2->isActive()) << "the cycle waits for the pause to end";
  t().Paused = false;
  answerTick();
  EXPECT_TRUE(t().Timer2->isActive());
  EXPECT_FALSE(t().Timer1->isActive());
}

// Keys sent to the window reach the drill even before sending starts. A wrong "4" leaves weight
// 1.0, a right "q" echoes and lowers it to 0.8, and after Stop keys change nothing.
TEST_F(Drill, KeysReachTheDrillThroughTheWindow) {
  start();
  QTest::keyClick(&t(), Qt::Key_4); // typed into the start box, judged against "q"
  EXPECT_EQ(weight(1), 1.0);
  QTest::keyClick(&t(), Qt::Key_Q);
  EXPECT_EQ(memo(), QStringLiteral("q"));
  EXPECT_NEAR(weight(1), 0.8, 1e-9);
  stop();
  QTest::keyClick(&t(), Qt::Key_Q);
  EXPECT_NEAR(weight(1), 0.8, 1e-9) << "keys are ignored once the drill is stopped";
}

TEST_F(Drill, StopShowsTheMasteryRating) {
  const struct {
    const char* count;
    bool sending;
    const char* line;
  } cases[] = {
      // Nothing summarised yet: 125 x 1 / 40 = 3.125.
      {"1", false, "Your current mastery rating is 3"},
      // Five at 0.2: 100 x 5 / 40 = 12.5, the half to even.
      {"5", true, "Your current mastery rating is 12"},
  };
  for (const auto& c : cases) {
    start(QString::fromLatin1(c.count));
    // The first case stops before Start Sending, the second after it.
    if (c.sending)
      startSending(QString::fromLatin1(c.count));
    stop();
    EXPECT_EQ(memo(), QString::fromLatin1(c.line) +
                          QStringLiteral("\nWhen this is 100, you will have mastered all of the characters."))
        << c.count;
  }
}

// Which controls of the main window are shown and enabled, and which timers run.
QStringList controlStates(TfrmTester& w) {
  QStringList states;
  for (QWidget* c : w.findChildren<QWidget*>())
    if (!c->objectName().isEmpty() && c->window() == &w)
      states << QStringLiteral("%1 %2 %3").arg(c->objectName()).arg(c->isVisibleTo(&w)).arg(c->isEnabled());
  states << QStringLiteral("timers %1 %2").arg(w.Timer1->isActive()).arg(w.Timer2->isActive());
  return states;
}

// Stopping straight after Start Lerno must leave every control as a full drill does, with Start
// Sending disabled and no sending pending.
TEST_F(Drill, StopBeforeSendingLeavesEveryControlAsAfterADrill) {
  begin(QStringLiteral("1"));
  sendAndAnswerRight();
  stop();
  const QStringList afterADrill = controlStates(t());

  start();
  stop();
  EXPECT_EQ(controlStates(t()), afterADrill);
  EXPECT_FALSE(t().LernoSendButton->isEnabled()) << "a drill left that cannot be stopped";
  EXPECT_FALSE(t().DrillSending);

  // The next drill waits for "Start Sending" as the first one did.
  capture->segments.clear();
  // A send tick between Start Lerno and Start Sending plays nothing.
  start();
  sendTick();
  EXPECT_TRUE(capture->segments.empty());
  startSending(QStringLiteral("1"));
  sendTick();
  EXPECT_EQ(heard(), QStringLiteral("Q"));
}

// A restart with a too-small count is refused without touching the running drill's flags, count or
// weights, so its time-out still adds a sixth character. A valid count of 55 does restart the
// drill, capped at 40.
TEST_F(Drill, ARestartWithABadCountLeavesTheRunningDrillAsItWas) {
  begin(QStringLiteral("5"));
  sendTick();
  t().btnAbort_ShowClick(); // enables "Start Lerno" again in the middle of the drill
  const auto weights = t().ErrorWeight;
  for (const char* count : {"-5", "0"}) {
    dialogs.errors.clear();
    start(QString::fromLatin1(count));
    EXPECT_EQ(dialogs.errors,
              QStringList{QStringLiteral("\"%1\" is too few characters to start: enter a number from 1 to 40.")
                              .arg(QString::fromLatin1(count))});
    EXPECT_TRUE(t().DrillActive && t().DrillSending && t().AwaitingAnswer) << count;
    EXPECT_EQ(t().CharsInUse, 5);
    EXPECT_EQ(t().ErrorWeight, weights);
  }
  answerTicks(8); // the time-out and the cycle end work on the drill's own five characters
  EXPECT_EQ(t().CharsInUse, 6) << "the sixth joins as in any drill of five";
  EXPECT_TRUE(t().Timer2->isActive());

  start(QStringLiteral("55")); // capped as "Start Sending" caps it
  EXPECT_EQ(t().StartNumEdit->text(), QStringLiteral("40"));
  EXPECT_EQ(t().CharsInUse, 40);
  sendTick();
  answerTicks(8);
  stop();
  EXPECT_TRUE(memo().startsWith(QStringLiteral("Your current mastery rating is 0"))) << memo().toStdString();
}

// With a bad rise/fall value the character cannot be played, but the cycle still runs: the answer
// opens and times out after eight ticks as for a missed character. The error is shown once over
// three cycles and nothing is captured. After "5" plays a character, the new failure from "0" is
// shown again, making two errors.
TEST_F(Drill, ACharacterThatCannotBePlayedIsTimedAsIfHeardWithOneBox) {
  begin(QStringLiteral("2"));
  setRiseFall("abc");
  for (int cycle = 0; cycle < 3; ++cycle) {
    sendTick();
    EXPECT_TRUE(t().AwaitingAnswer);
    answerTicks(8); // the answer times out as for a character heard and missed
    EXPECT_TRUE(t().Timer2->isActive());
  }
  EXPECT_EQ(dialogs.errors, QStringList{QStringLiteral("\"abc\" is an invalid float")});
  EXPECT_TRUE(capture->segments.empty());

  setRiseFall("5");
  sendTick();
  EXPECT_EQ(heard().size(), 1);
  type(t().CharOrder.at(t().CurrentChar - 1).toLatin1());
  answerTick();
  setRiseFall("0"); // a new failure after one that played is shown again
  sendTick();
  EXPECT_EQ(dialogs.errors.size(), 2);
  EXPECT_EQ(dialogs.errors.last(), QStringLiteral("Division by zero"));
}

// Index 1 of the method group selects the Koch order and index 0 the Varden order;
// rgLernoMethodClick applies the choice.
TEST_F(Drill, MethodChoosesTheOrder) {
  t().SetLernoMethodIndex(1);
  t().rgLernoMethodClick();
  EXPECT_EQ(t().CharOrder, t().KochOrder);
  t().SetLernoMethodIndex(0);
  t().rgLernoMethodClick();
  EXPECT_EQ(t().CharOrder, t().VardenOrder);
}

} // namespace
} // namespace lerno::test
