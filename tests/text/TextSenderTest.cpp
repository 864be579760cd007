/*
 * Drives the text sender through the tester window while TextFixture scripts the message loop:
 * each test sets onProcess or onWait to act between steps (press Pause, Abort, Escape or F5, load
 * a text, close the window), clicks Send Text and then checks the capture output, the progress
 * line, the box and the status text. The whole run happens inside that click, so whatever is
 * checked after it is the state the run's end left. played() counts output segments and heard()
 * reads them back as characters. A line feed's wait reaches the output as all-zero segments, 12
 * samples for each millisecond of CharGap.
 */
#include "TextFixture.h"
#include "side/TextBox.h"
#include "support/PlayedChars.h"

#include <QApplication>
#include <QTest>
#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTextDocument>
#include <functional>

namespace lerno::test {
namespace {

class TextSender : public TextFixture {
protected:
  // One segment per character played, and one per piece of a line feed's silence.
  int played() const { return static_cast<int>(capture->segments.size()); }
  // Silence segments match no character and read as '?'.
  QString heard() { return playedChars(*capture, sound()); }
  void send(const QString& text) {
    tester().Memo1->setPlainText(text);
    tester().btnSendText->click();
  }
  void loadFile(const QByteArray& bytes) {
    writeFile(QStringLiteral("long.txt"), bytes);
    dialogs.fileToOpen = QStringLiteral("long.txt");
    tester().btnLoadFile->click();
  }
  // Sends the box: exactly `text` goes out, with a wait at its one line feed only.
  void expectSentWithOneLineFeedWait(const QString& text) {
    tester().CharGap = 1000; // milliseconds at a line feed
    QString sent;
    // The last step still sees the whole text in SentText; after the run it is empty.
    onProcess = [&] { sent = tester().SentText; };
    const std::size_t segmentsBefore = capture->segments.size();
    tester().btnSendText->click();
    EXPECT_EQ(sent, text);
    std::size_t waited = 0; // samples of silence the output was given
    // Only all-zero segments count as waiting; a character's segment holds its tone.
    for (std::size_t i = segmentsBefore; i < capture->segments.size(); ++i) {
      const auto& segment = capture->segments[i];
      if (std::all_of(segment.begin(), segment.end(), [](std::int16_t s) { return s == 0; }))
        waited += segment.size();
    }
    // 1000 ms × 12 = 12000 samples, counted once: the box's folds added no wait.
    EXPECT_EQ(waited, 1000u * 12);
  }
};

TEST_F(TextSender, PlaysEachCharacterAndShowsTheProgressBeforeTheNextStep) {
  QStringList progress;
  QList<int> playedAtStep;
  // Called before each next step: after 'a' the progress reads "a" with one segment played, after
  // 'b' "ab" with two, and the buttons stay disabled throughout.
  onProcess = [&] {
    progress << tester().edit2->text();
    playedAtStep << played();
    EXPECT_FALSE(tester().btnLoadFile->isEnabled());
    EXPECT_FALSE(tester().btnSendText->isEnabled());
    EXPECT_EQ(tester().StatusText(), QStringLiteral("You can stop sending with the <Abort/Show Text> button"));
  };
  send(QStringLiteral("ab"));
  EXPECT_EQ(progress, (QStringList{QStringLiteral("a"), QStringLiteral("ab")}));
  EXPECT_EQ(playedAtStep, (QList<int>{1, 2}));
  EXPECT_EQ(heard(), QStringLiteral("AB"));
  // The run's end restores the controls.
  EXPECT_TRUE(tester().btnLoadFile->isEnabled());
  EXPECT_TRUE(tester().btnSendText->isEnabled());
  EXPECT_FALSE(tester().Sending);
  EXPECT_EQ(tester().SentText, QString());
  EXPECT_EQ(tester().StatusText(), QString());
  EXPECT_TRUE(dialogs.informations.isEmpty());
}

TEST_F(TextSender, ProgressLineKeepsTheLastSixtyTwoCharacters) {
  QString text;
  for (int i = 0; i < 100; ++i)
    text += QLatin1Char(static_cast<char>('a' + i % 26));
  int step = 0;
  onProcess = [&] {
    ++step;
    // For step 70 this is characters 9 to 70: the first 70 sent, cut to the last 62.
    EXPECT_EQ(tester().edit2->text(), text.left(step).right(62)) << step;
  };
  send(text);
  EXPECT_EQ(step, 100);
  EXPECT_EQ(tester().edit2->text().size(), 62);
}

TEST_F(TextSender, LineFeedSoundsCharGapMillisecondsOfSilenceAndOddCharactersAreSilentSteps) {
  // 2400.9 is taken as 2400 ms, so the wait is 2400 × 12 = 28800 zero samples.
  tester().CharGap = 2400.9; // samples, used as milliseconds with the fraction dropped
  int silentSteps = 0;
  std::size_t segmentsBefore = 0;
  onProcess = [&] {
    // A step that added no segment is a silent one.
    silentSteps += capture->segments.size() == segmentsBefore;
    segmentsBefore = capture->segments.size();
  };
  send(QStringLiteral("e\ne[\u4E2D"));
  capture->drain();
  // The wait follows the character's own silence on the output, sample for sample.
  const std::vector<std::int16_t> e = sound().renderSamples('E');
  std::vector<std::int16_t> expected = e;
  // resize pads with zeros: the first 'E', then the wait's silence, then the second 'E', starting
  // at the output's first sample.
  expected.resize(e.size() + 2400 * 12);
  expected.insert(expected.end(), e.begin(), e.end());
  ASSERT_GE(capture->output.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), capture->output.begin()));
  EXPECT_EQ(silentSteps, 2); // '[' and the ideograph sound nothing, but each is a step
}

TEST_F(TextSender, ALineFeedWaitAnswersTheWindowAndEndsOnAbortOrClose) {
  // Each ending gets a fresh fixture (TearDown then SetUp), so a window closed by the first does
  // not carry into the second.
  const std::pair<const char*, std::function<void(TfrmTester&)>> endings[] = {
      {"Abort/Show", [](TfrmTester& w) { w.btnAbort_Show->click(); }},
      {"close box", [](TfrmTester& w) { w.close(); }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    // 35000 ms is 420000 samples of silence, played in pieces with a message-loop step between
    // them, which is when the ending is pressed.
    tester().CharGap = 35000.0; // character speed 35 at overall speed 3
    int steps = 0;
    onProcess = [&] {
      if (++steps == 3) // after the character and two pieces of the wait
        end(tester());
    };
    send(QStringLiteral("a\nb"));
    // 'A' and two pieces of silence; 'b' never plays.
    ASSERT_EQ(played(), 3);
    EXPECT_EQ(capture->segments[0], sound().renderSamples('A'));
    EXPECT_FALSE(tester().Sending);
  }
}

TEST_F(TextSender, ACharacterThatCannotBePlayedEndsTheRunWithOneBox) {
  tester().ShowTime = true;
  // Each value typed into SpinEdit2 makes the first character unplayable, so every run stops at
  // once with exactly one error box.
  for (const char* riseFall : {"abc", "0", ""}) {
    dialogs.errors.clear();
    tester().SpinEdit2->findChild<QLineEdit*>()->setText(QString::fromLatin1(riseFall));
    send(QStringLiteral("ab"));
    EXPECT_EQ(dialogs.errors.size(), 1) << riseFall;
    EXPECT_TRUE(dialogs.informations.isEmpty()) << "no elapsed time after an error";
    EXPECT_FALSE(tester().Sending);
    EXPECT_TRUE(tester().btnSendText->isEnabled());
    EXPECT_TRUE(tester().btnLoadFile->isEnabled());
    EXPECT_EQ(tester().StatusText(), QString());
  }
  // Across all three runs nothing reached the output.
  EXPECT_EQ(played(), 0);
}

TEST_F(TextSender, ALoadedLongLineIsSentExactlyAndWaitsOnlyAtRealLineFeeds) {
  // No blanks: the box folds this line at fixed lengths.
  const QString longLine = QStringLiteral("e").repeated(1300) + QStringLiteral("\uFDD0") + QStringLiteral("t");
  loadFile(longLine.toUtf8() + "\r\nee");
  ASSERT_GE(tester().Memo1->document()->blockCount(), 3);
  expectSentWithOneLineFeedWait(longLine + u'\n' + QStringLiteral("ee"));
}

TEST_F(TextSender, PauseHoldsTheRunUntilUnpaused) {
  // Paused before the run starts, the run waits right after its first character.
  tester().btnPauseClick(); // pressed with no run in progress
  EXPECT_EQ(tester().btnPause->text(), QStringLiteral("Unpause"));
  int waits = 0;
  onWait = [&] {
    ++waits;
    // Every wait comes with only 'A' played; the third one unpauses and the run finishes.
    EXPECT_EQ(played(), 1);
    if (waits == 3)
      tester().btnPause->click();
  };
  send(QStringLiteral("abc"));
  EXPECT_EQ(waits, 3);
  EXPECT_EQ(heard(), QStringLiteral("ABC"));
  EXPECT_FALSE(tester().Paused);
  EXPECT_EQ(tester().btnPause->text(), QStringLiteral("Pause"));
}

TEST_F(TextSender, AbortDuringARunShowsExactlyWhatWasSent) {
  tester().LernoButton->setEnabled(false);
  tester().cbShowText->setChecked(false);
  bool aborted = false;
  onProcess = [&] {
    // The guard matters because the abort's own step calls onProcess again with two played.
    if (played() == 2 && !aborted) {
      aborted = true; // the abort runs a message-loop step of its own
      tester().btnAbort_Show->click();
      EXPECT_EQ(tester().StatusText(), QStringLiteral("The box shows only the text that was sent."));
    }
  };
  send(QStringLiteral("abcdef"));
  // Only the two characters played remain, in the output and in the box.
  EXPECT_EQ(heard(), QStringLiteral("AB"));
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("ab"));
  // Abort also ticks Show Text, shows the box and enables LernoButton again.
  EXPECT_TRUE(tester().cbShowText->isChecked());
  EXPECT_TRUE(tester().Memo1->isVisible());
  EXPECT_TRUE(tester().LernoButton->isEnabled());
  EXPECT_EQ(tester().StatusText(), QString()); // the run's end empties it
}

TEST_F(TextSender, AbortWhilePausedChangesTheWindowButTheRunWaitsForUnpause) {
  tester().btnPauseClick();
  int waits = 0;
  onWait = [&] {
    ++waits;
    if (waits == 1) {
      // The window changes at once, yet the button still reads Unpause and the run stays held.
      tester().btnAbort_Show->click();
      EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("a"));
      EXPECT_TRUE(tester().btnSendText->isEnabled());
      EXPECT_EQ(tester().btnPause->text(), QStringLiteral("Unpause"));
    } else {
      tester().btnPause->click();
    }
  };
  send(QStringLiteral("abc"));
  // The second wait unpauses; the aborted run then ends without playing 'b' or 'c'.
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(played(), 1);
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("a"));
}

TEST_F(TextSender, AbortWithNothingSentKeepsTheLearnersTextAndShowsIt) {
  // Before any run, and after a run that has ended.
  for (const bool afterARun : {false, true}) {
    SCOPED_TRACE(afterARun);
    tester().Memo1->setPlainText(QStringLiteral("xyz"));
    // The run plays all of "xyz" and ends, so the abort below meets no run.
    if (afterARun)
      tester().btnSendText->click();
    tester().cbShowText->setChecked(false);
    tester().LernoButton->setEnabled(false);
    tester().btnAbort_Show->click();
    EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("xyz"));
    EXPECT_TRUE(tester().cbShowText->isChecked());
    EXPECT_TRUE(tester().Memo1->isVisible());
    EXPECT_TRUE(tester().btnSendText->isEnabled());
    EXPECT_TRUE(tester().LernoButton->isEnabled());
    EXPECT_TRUE(tester().btnLoadFile->isEnabled());
    EXPECT_EQ(tester().StatusText(), QStringLiteral("Nothing has been sent: the box keeps its text."));
  }
}

TEST_F(TextSender, CtrlZBringsBackTheTextAnAbortReplacedFoldsAndAll) {
  // 3000 characters with blanks: the box folds this line, but BoxLines gives the two real lines.
  const QString longLine = QStringLiteral("e ").repeated(1500);
  loadFile(longLine.toUtf8() + "\r\nee");
  const QStringList loaded = BoxLines(tester().Memo1);
  ASSERT_EQ(loaded, (QStringList{longLine, QStringLiteral("ee")}));
  onProcess = [&] {
    // Sending is checked so the abort's own step, which sees three played again, does not abort
    // twice.
    if (played() == 3 && tester().Sending) // the abort runs a message-loop step of its own
      tester().btnAbort_Show->click();
  };
  tester().btnSendText->click();
  // Three played segments, 'e', blank and 'e', are all that the box keeps.
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("e e"));

  // Ctrl+Z undoes the abort's replacement in one step; Ctrl+Shift+Z redoes it, and undo() restores
  // the loaded text again before the second send.
  QTest::keyClick(tester().Memo1, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(BoxLines(tester().Memo1), loaded);
  QTest::keyClick(tester().Memo1, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(BoxLines(tester().Memo1), QStringList{QStringLiteral("e e")});
  tester().Memo1->undo();
  // The folds are folds again.
  QString sent;
  onProcess = [&] { sent = tester().SentText; };
  tester().btnSendText->click();
  // The folded line goes out whole, with a line feed only where the file had one.
  EXPECT_EQ(sent, longLine + u'\n' + QStringLiteral("ee"));
}

TEST_F(TextSender, EscAbortsOnlyARunAndF5NeverStartsADrillDuringOne) {
  // Made active so that focusWidget has a target for the key presses.
  QApplication::setActiveWindow(&tester());
  const auto press = [this](Qt::Key key) {
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : &tester(), key);
  };
  tester().Memo1->setPlainText(QStringLiteral("abcdef"));
  // With no run, Escape leaves the box alone and the status at its welcome text.
  press(Qt::Key_Escape);
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("abcdef"));
  EXPECT_EQ(tester().StatusText(), QStringLiteral("Welcome to the VARNO Lerno Morse programme."));

  onProcess = [&] {
    if (played() == 1)
      press(Qt::Key_F5);
    // Sending is checked so Escape is pressed only once, not again in the abort's own step.
    if (played() == 2 && tester().Sending)
      press(Qt::Key_Escape);
  };
  tester().btnSendText->click();
  // The F5 pressed during the run started no drill.
  EXPECT_FALSE(tester().DrillActive);
  EXPECT_EQ(heard(), QStringLiteral("AB"));
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("ab"));

  // Once the run is over, F5 starts a drill again.
  press(Qt::Key_F5);
  EXPECT_TRUE(tester().DrillActive);
}

TEST_F(TextSender, PausePressedDuringALineFeedWaitHoldsTheNextCharacter) {
  tester().CharGap = 1000;
  bool pressed = false;
  onProcess = [&] { // a message-loop step between the wait's pieces of silence
    // SentText ends with the line feed once it is taken, so this step falls between pieces of the
    // wait.
    if (!pressed && tester().SentText.endsWith(u'\n')) {
      pressed = true;
      tester().btnPause->click();
    }
  };
  int waits = 0;
  onWait = [&] {
    ++waits;
    EXPECT_FALSE(heard().contains(u'B')) << "the character after the line feed was played";
    // 'B' must not have played before the pause is lifted here.
    tester().btnPause->click();
  };
  send(QStringLiteral("a\nb"));
  EXPECT_EQ(waits, 1);
  EXPECT_EQ(heard().remove(u'?'), QStringLiteral("AB")); // '?': the wait's silence
}

TEST_F(TextSender, ElapsedTimeIsReportedWithTheLocalesDecimalSeparator) {
  const QLocale previous;
  // German uses the decimal comma; the old default is restored before the assertions, which may
  // return early.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  tester().ShowTime = true;
  // 83250 ms gives about 83.25 seconds for a text that is one line feed.
  tester().CharGap = 83250.0;
  send(QStringLiteral("\n")); // nothing but one line-feed wait
  QLocale::setDefault(previous);
  // The run ends when the next character would be due, a little before the wait's last
  // silence has played; what matters here is the decimal comma.
  ASSERT_EQ(dialogs.informations.size(), 1);
  // [12] accepts 83.1xxx as well as 83.2xxx, since the run ends a little early.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Time elapsed: 83,[12]\\d{3} seconds$"))
                  .match(dialogs.informations.front())
                  .hasMatch())
      << dialogs.informations.front().toStdString();
}

TEST_F(TextSender, ClosingTheWindowEndsAPausedRunWithoutAReport) {
  tester().ShowTime = true;
  tester().btnPauseClick();
  // Closing from inside the paused wait ends the run after its first character.
  onWait = [&] { tester().close(); };
  send(QStringLiteral("abc"));
  EXPECT_EQ(played(), 1);
  EXPECT_TRUE(tester().ClosingDown);
  // Although ShowTime is set, no elapsed time is reported.
  EXPECT_TRUE(dialogs.informations.isEmpty());
}

TEST_F(TextSender, LoadingAPracticeTextDuringARunContinuesAtTheSamePosition) {
  // Text 1 is the first line of P0, "klmnop".
  writeFile(QStringLiteral("P0"), "klmnop\r\nq\r\n");
  tester().edTextNumber->setText(QStringLiteral("1"));
  QString lastProgress;
  onProcess = [&] {
    // After 'a' and 'b' have played, the box is replaced and sending goes on from position 3 of
    // the new text.
    if (played() == 2)
      tester().btnLoadText->click();
    lastProgress = tester().edit2->text();
  };
  send(QStringLiteral("abcdefgh"));
  // 'm' to 'p' are positions 3 to 6 of "klmnop".
  EXPECT_EQ(heard(), QStringLiteral("ABMNOP"));
  EXPECT_EQ(lastProgress, QStringLiteral("abmnop"));

  // A shorter new text ends the run at once.
  tester().edTextNumber->setText(QStringLiteral("2"));
  capture->segments.clear();
  send(QStringLiteral("abcdefgh"));
  EXPECT_EQ(played(), 2);
}

} // namespace
} // namespace lerno::test
