// The main window's settings and side-window commands.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Convert.h"
#include "platform/Errors.h"
#include "side/About.h"
#include "side/HelpViewer.h"
#include "side/EnvironmentFile.h"
#include "side/Notepad.h"
#include "side/SideFiles.h"
#include "timing/SynchroniseButton.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

// Save Environment
void TfrmTester::MenuItem3Click() {
  const QStringList lines = {edTextNumber->text(),
                             QString::number(CSpeedScrollbar->value()),
                             QString::number(SpeedScrollBar->value()),
                             QString::number(FreqScrollbar->value()),
                             StartNumEdit->text(),
                             UsingEdit->text(),
                             lerno::SynchronisedText(SpeedsSynchronised)};
  Memo3->setPlainText(lines.join(u'\n'));
  lerno::SaveWholeFile(lerno::EnvironmentFileName(), lerno::WriteEnvironment(lines));
}

// Load Environment. Every line goes through its control in turn, so a bar that moves runs
// its change handler before the next line; a failing line stops the load where it is.
void TfrmTester::MenuItem5Click() {
  const QStringList lines = lerno::ReadEnvironment(lerno::ReadWholeFile(lerno::EnvironmentFileName()));
  Memo3->setPlainText(lines.join(u'\n'));
  const auto line = [&lines](int number) -> const QString& {
    if (number > lines.size())
      lerno::raise(lerno::listIndexMessage(number - 1));
    return lines[number - 1];
  };
  edTextNumber->setText(line(1));
  // The bars clamp to their ranges and signal only a change of position.
  CSpeedScrollbar->setValue(lerno::StrToInt(line(2)));
  SpeedScrollBar->setValue(lerno::StrToInt(line(3)));
  FreqScrollbar->setValue(lerno::StrToInt(line(4)));
  StartNumEdit->setText(line(5));
  UsingEdit->setText(line(6));
  SpeedsSynchronised = lerno::SynchronisedFromText(line(7));
  lerno::ShowSynchroniseButton(*btnSynchonise, SpeedsSynchronised);
}

// Notepad
void TfrmTester::MenuItem2Click() { frmNotepad->exec(); }

// Help File: the system opens the page with its associated program; where none can, the
// program shows it itself.
void TfrmTester::MenuItem13Click() { lerno::OpenHelpPage(this); }

// About
void TfrmTester::MenuItem14Click() { frmAbout->exec(); }
