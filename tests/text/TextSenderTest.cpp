#include "TextFixture.h"
#include "support/PlayedChars.h"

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
  int played() const { return static_cast<int>(capture->segments.size()); }
  QString heard() { return playedChars(*capture, sound()); }
  void send(const QString& text) {
    tester().Memo1->setPlainText(text);
    tester().btnSendText->click();
  }
};

TEST_F(TextSender, PlaysEachCharacterAndShowsTheProgressBeforeTheNextStep) {
  QStringList progress;
  QList<int> playedAtStep;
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
    EXPECT_EQ(tester().edit2->text(), text.left(step).right(62)) << step;
  };
  send(text);
  EXPECT_EQ(step, 100);
  EXPECT_EQ(tester().edit2->text().size(), 62);
}

TEST_F(TextSender, LineFeedSoundsCharGapMillisecondsOfSilenceAndOddCharactersAreSilentSteps) {
  tester().CharGap = 2400.9; // samples, used as milliseconds with the fraction dropped
  int silentSteps = 0;
  std::size_t segmentsBefore = 0;
  onProcess = [&] {
    silentSteps += capture->segments.size() == segmentsBefore;
    segmentsBefore = capture->segments.size();
  };
  send(QStringLiteral("e\ne[\u4E2D"));
  capture->drain();
  // The wait follows the character's own silence on the output, sample for sample.
  const std::vector<std::int16_t> e = sound().renderSamples('E');
  std::vector<std::int16_t> expected = e;
  expected.resize(e.size() + 2400 * 12);
  expected.insert(expected.end(), e.begin(), e.end());
  ASSERT_GE(capture->output.size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), capture->output.begin()));
  EXPECT_EQ(silentSteps, 2); // '[' and the ideograph sound nothing, but each is a step
}

TEST_F(TextSender, ALineFeedWaitAnswersTheWindowAndEndsOnAbortOrClose) {
  const std::pair<const char*, std::function<void(TfrmTester&)>> endings[] = {
      {"Abort/Show", [](TfrmTester& w) { w.btnAbort_Show->click(); }},
      {"close box", [](TfrmTester& w) { w.close(); }},
  };
  for (const auto& [name, end] : endings) {
    SCOPED_TRACE(name);
    TearDown();
    SetUp();
    tester().CharGap = 35000.0; // character speed 35 at overall speed 3
    int steps = 0;
    onProcess = [&] {
      if (++steps == 3) // after the character and two pieces of the wait
        end(tester());
    };
    send(QStringLiteral("a\nb"));
    ASSERT_EQ(played(), 3);
    EXPECT_EQ(capture->segments[0], sound().renderSamples('A'));
    EXPECT_FALSE(tester().Sending);
  }
}

TEST_F(TextSender, ACharacterThatCannotBePlayedEndsTheRunWithOneBox) {
  tester().ShowTime = true;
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
  EXPECT_EQ(played(), 0);
}

TEST_F(TextSender, ALoadedLongLineIsSentExactlyAndWaitsOnlyAtRealLineFeeds) {
  // No blanks: the box folds this line at fixed lengths.
  const QString longLine = QStringLiteral("e").repeated(1300) + QStringLiteral("\uFDD0") + QStringLiteral("t");
  writeFile(QStringLiteral("long.txt"), longLine.toUtf8() + "\r\nee");
  dialogs.fileToOpen = QStringLiteral("long.txt");
  tester().btnLoadFile->click();
  ASSERT_GT(tester().Memo1->document()->blockCount(), 3);

  tester().CharGap = 1000; // milliseconds at a line feed
  QString sent;
  onProcess = [&] { sent = tester().SentText; };
  tester().btnSendText->click();
  EXPECT_EQ(sent, longLine + u'\n' + QStringLiteral("ee"));
  std::size_t waited = 0; // samples of silence the output was given
  for (const auto& segment : capture->segments)
    if (std::all_of(segment.begin(), segment.end(), [](std::int16_t s) { return s == 0; }))
      waited += segment.size();
  EXPECT_EQ(waited, 1000u * 12);
}

TEST_F(TextSender, PauseHoldsTheRunUntilUnpaused) {
  tester().btnPauseClick(); // pressed with no run in progress
  EXPECT_EQ(tester().btnPause->text(), QStringLiteral("Unpause"));
  int waits = 0;
  onWait = [&] {
    ++waits;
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
    if (played() == 2 && !aborted) {
      aborted = true; // the abort runs a message-loop step of its own
      tester().btnAbort_Show->click();
      EXPECT_EQ(tester().StatusText(), QStringLiteral("The box shows only the text that was sent."));
    }
  };
  send(QStringLiteral("abcdef"));
  EXPECT_EQ(heard(), QStringLiteral("AB"));
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("ab"));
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
      tester().btnAbort_Show->click();
      EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("a"));
      EXPECT_TRUE(tester().btnSendText->isEnabled());
      EXPECT_EQ(tester().btnPause->text(), QStringLiteral("Unpause"));
    } else {
      tester().btnPause->click();
    }
  };
  send(QStringLiteral("abc"));
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(played(), 1);
  EXPECT_EQ(tester().Memo1->toPlainText(), QStringLiteral("a"));
}

TEST_F(TextSender, AbortWithNoRunEmptiesTheBoxAndShowsIt) {
  tester().Memo1->setPlainText(QStringLiteral("xyz"));
  tester().cbShowText->setChecked(false);
  tester().LernoButton->setEnabled(false);
  tester().btnAbort_Show->click();
  EXPECT_EQ(tester().Memo1->toPlainText(), QString());
  EXPECT_TRUE(tester().cbShowText->isChecked());
  EXPECT_TRUE(tester().Memo1->isVisible());
  EXPECT_TRUE(tester().btnSendText->isEnabled());
  EXPECT_TRUE(tester().LernoButton->isEnabled());
  EXPECT_TRUE(tester().btnLoadFile->isEnabled());
  EXPECT_EQ(tester().StatusText(), QStringLiteral("The box shows only the text that was sent."));
}

TEST_F(TextSender, ElapsedTimeIsReportedWithTheLocalesDecimalSeparator) {
  const QLocale previous;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  tester().ShowTime = true;
  tester().CharGap = 83250.0;
  send(QStringLiteral("\n")); // nothing but one line-feed wait
  QLocale::setDefault(previous);
  // The run ends when the next character would be due, a little before the wait's last
  // silence has played; what matters here is the decimal comma.
  ASSERT_EQ(dialogs.informations.size(), 1);
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^Time elapsed: 83,[12]\\d{3} seconds$"))
                  .match(dialogs.informations.front())
                  .hasMatch())
      << dialogs.informations.front().toStdString();
}

TEST_F(TextSender, ClosingTheWindowEndsAPausedRunWithoutAReport) {
  tester().ShowTime = true;
  tester().btnPauseClick();
  onWait = [&] { tester().close(); };
  send(QStringLiteral("abc"));
  EXPECT_EQ(played(), 1);
  EXPECT_TRUE(tester().ClosingDown);
  EXPECT_TRUE(dialogs.informations.isEmpty());
}

TEST_F(TextSender, LoadingAPracticeTextDuringARunContinuesAtTheSamePosition) {
  writeFile(QStringLiteral("P0"), "klmnop\r\nq\r\n");
  tester().edTextNumber->setText(QStringLiteral("1"));
  QString lastProgress;
  onProcess = [&] {
    if (played() == 2)
      tester().btnLoadText->click();
    lastProgress = tester().edit2->text();
  };
  send(QStringLiteral("abcdefgh"));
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
