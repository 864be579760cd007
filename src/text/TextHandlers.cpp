// Text sources and the text sender.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Clock.h"
#include "practice/PracticeHost.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/MessageLoop.h"
#include "platform/Random.h"
#include "side/SideFiles.h"
#include "side/TextBox.h"
#include "side/TextLines.h"
#include "sound/SoundUnit.h"
#include "text/PracticeTexts.h"
#include "text/RandomGroups.h"
#include "text/TextSending.h"
#include "timing/SpeedCalc.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

namespace {

// A text file's lines (UTF-8, or Windows-1252 when it is not valid UTF-8).
QStringList readTextLines(const QString& fileName) {
  return lerno::ReadTextLines(lerno::ReadWholeFile(fileName));
}

// Length of the box's text without copying it; the document counts one separator more.
int boxLength(const QPlainTextEdit* box) { return box->document()->characterCount() - 1; }

} // namespace

void TfrmTester::btnLoadFileClick() {
  SetStatusText(QStringLiteral("Choose a test (ASCII) file to load"));
  UsingEdit->hide();
  Memo2->hide();
  cbQuickscreen->setChecked(false);
  Label11->hide();
  HideChartPanel();
  if (const auto fileName = lerno::dialogs().openFileName()) {
    lerno::LoadBoxFromFile(Memo1, *fileName);
    LernoButton->setEnabled(false);
  }
  SendPos = 1;
  SentText.clear();
  SetStatusText(QStringLiteral("Press <Send Text> to start sending"));
}

void TfrmTester::btnLoadTextClick() {
  if (lerno::isFastModeWord(edTextNumber->text())) {
    FastMode = true;
    SetSpeed();
    return;
  }
  Memo2->hide();
  cbQuickscreen->setChecked(false);
  Label11->hide();
  HideChartPanel();
  Memo1->clear();
  const int n = lerno::StrToInt(edTextNumber->text());
  if (const auto address = lerno::practiceTextAddress(n)) {
    const QString pageFile = lerno::practicePageFileName(address->page);
    const QStringList lines = readTextLines(pageFile);
    lerno::SetBoxLines(Memo3, lines);
    if (address->line > lines.size())
      lerno::raise(QStringLiteral("Practice text %1 is missing: the page file \"%2\" holds only %3 lines")
                       .arg(n)
                       .arg(pageFile)
                       .arg(lines.size()));
    lerno::SetBoxLines(Memo1, {lines.at(address->line - 1)});
  }
  edTextNumber->setText(QString::number(lerno::nextPracticeTextNumber(n)));
}

void TfrmTester::MenuItem9Click() {
  Button3->show();
  Memo2->hide();
  Edit3->show();
  Label15->show();
  cbQuickscreen->setChecked(false);
  Memo1->setPlainText(QStringList{
      QStringLiteral("Enter characters, no spaces, in the `Enter Characters' box."),
      QStringLiteral("Then click the button labelled `Generate'"),
      QStringLiteral("A random string of them will appear in this box."),
      QStringLiteral("After they appear, click the `send text' button to send them"),
  }.join(QLatin1Char('\n')));
}

void TfrmTester::Button3Click() {
  Button3->show();
  Label15->show();
  Edit3->show();
  GroupChars = Edit3->text();
  if (GroupChars.isEmpty())
    return;
  lerno::RandomizeFromClock();
  Memo1->setPlainText(lerno::generateGroups(GroupChars, lerno::RandomDraw));
  Button3->hide();
  Label15->hide();
  Edit3->hide();
}

void TfrmTester::MenuItem10Click() { Memo1->setPlainText(QStringLiteral("@@@@@@@@@@")); }

void TfrmTester::btnSendTextClick() {
  SentText.clear();
  Sending = true;
  btnLoadFile->setEnabled(false);
  btnSendText->setEnabled(false);
  btnAbort_Show->setEnabled(true);
  SetStatusText(QString());
  const QString practice = QStringLiteral("text run"); // the band sounds while it runs
  // The output's faults meanwhile are said in the status line.
  WindowSetHost()->beginPractice(practice, [this](const QString& text) { SetStatusText(text); });
  const auto endRun = [this, practice] {
    WindowSetHost()->endPractice(practice);
    SentText.clear();
    Sending = false;
    btnLoadFile->setEnabled(true);
    btnSendText->setEnabled(true);
    btnAbort_Show->setEnabled(true);
    SetStatusText(QString());
  };
  // A character that cannot be played ends the run as any run ends; its one error box
  // follows, and no elapsed time is shown.
  try {
    SendText();
  } catch (...) {
    endRun();
    throw;
  }
  endRun();
}

void TfrmTester::SendText() {
  const std::uint32_t startMs = lerno::clock().tickMs();
  SetStatusText(QStringLiteral("You can stop sending with the <Abort/Show Text> button"));
  SendPos = 1;
  // The box is read afresh at every step, one character at a time, so that edits made
  // between characters take effect at once without copying a long text per character.
  while (Sending && SendPos <= boxLength(Memo1)) {
    // The box reads its lines in place; where it folded a long line there is no character.
    const std::optional<QChar> boxed = lerno::BoxCharAt(Memo1, SendPos - 1);
    if (!boxed) {
      ++SendPos;
      continue;
    }
    const QChar ch = *boxed;
    SentText += ch;
    edit2->setText(lerno::progressTail(SentText));
    if (ch == QLatin1Char('\n')) {
      // The wait sounds as silence, so that it is part of what the output plays (and of an
      // export); the window stays responsive through it, and Abort/Show or closing it ends it.
      frmSoundUnit->PlaySilence(lerno::LineFeedWaitMs(CharGap),
                                [this] { return !Sending || ClosingDown; });
    } else {
      frmSoundUnit->PlayChar(lerno::playableByte(ch));
      // While the output is away, a character takes its time unheard: the text goes on at its
      // pace and sounds again once the output is back.
      lerno::WaitResponsively(frmSoundUnit->unheardMs(), [this] { return !Sending || ClosingDown; });
      lerno::ProcessMessages();
    }
    // A pause pressed during a line-feed wait holds the next character too. Idle until
    // something happens rather than spinning; closing the window ends it.
    while (Paused && !ClosingDown)
      lerno::WaitForMessages();
    ++SendPos;
  }
  const std::uint32_t endMs = lerno::clock().tickMs();
  if (ShowTime && !ClosingDown)
    lerno::dialogs().information(lerno::elapsedTimeText(startMs, endMs, QLocale().decimalPoint()));
}

void TfrmTester::btnPauseClick() {
  Paused = !Paused;
  btnPause->setText(Paused ? QStringLiteral("Unpause") : QStringLiteral("Pause"));
}

void TfrmTester::btnAbort_ShowClick() {
  cbShowText->setChecked(true);
  cbShowTextChange();
  Sending = false;
  // The sent text replaces the box as an edit that Ctrl+Z undoes. With nothing sent there is
  // nothing to show, and the learner's own text stays.
  if (!SentText.isEmpty())
    lerno::ReplaceBoxLines(Memo1, SentText.split(QLatin1Char('\n')));
  Memo1->show();
  btnSendText->setEnabled(true);
  LernoButton->setEnabled(true);
  btnLoadFile->setEnabled(true);
  SetStatusText(SentText.isEmpty() ? QStringLiteral("Nothing has been sent: the box keeps its text.")
                                   : QStringLiteral("The box shows only the text that was sent."));
  lerno::ProcessMessages();
}
