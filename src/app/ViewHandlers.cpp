// The main window's start-up set-up and its small view handlers.
#include "app/TesterNew.h"

#include "platform/Dialogs.h"
#include "platform/MessageLoop.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

// Puts every trainer field and control into its start state after the window's globals exist. The
// Toggle Progress and Toggle Tone items flip edit2, Label12 and the five tone controls, so those
// start hidden here; speeds start at 12 words per minute and the tone at 800.
void TfrmTester::FormCreate() {
  FCompression = 0.0;
  SpinEdit1->hide();
  Label14->hide();
  Label12->hide();
  Paused = false;
  FastMode = false;
  Label15->hide();
  Edit3->hide();
  StartNumEdit->hide();
  Button3->hide();
  edit2->hide();
  CharSpeed = 12.0;
  SpeedEdit->setText(QStringLiteral("12"));
  OverallSpeed = 12.0;
  CSpeedEdit->setText(QStringLiteral("12"));
  StartNumLabel->hide();
  StartNumEdit->setText(QStringLiteral("1"));
  UsingEdit->hide();
  Label11->hide();
  UsingEdit->setText(QStringLiteral("1"));
  DrillActive = false;
  DrillSending = false;
  SpinEdit2->hide();
  Label16->hide();
  SpinEdit3->hide();
  Label17->hide();
  CheckBox3->hide();
  ShowTime = false;
  SpeedsSynchronised = false;
  FreqEdit->setText(QStringLiteral("800"));
  FreqScrollbar->setValue(800); // already there: signals nothing
  VardenOrder = QStringLiteral("q7zg098o1jpwlram6bxdyckn23fu45vhsite.,?/");
  KochOrder = QStringLiteral("kmrsuaptlowi.njef0y,vg5/q9zh38b?427c1d6x");
  // The drill starts on the Varden order, which matches method index 0.
  CharOrder = VardenOrder;
  LernoSendButton->setEnabled(false);
  SetStatusText(QStringLiteral("Welcome to the VARNO Lerno Morse programme."));
  // The window's height follows the chart panel's visibility, so the window starts at the height
  // it has without the chart.
  HideChartPanel();
}

// FormCreate has already put 12 into both speed fields, so SetSpeed works from those values.
void TfrmTester::FormShow() { SetSpeed(); }

void TfrmTester::cbQuickscreenChange() { Memo2->setVisible(cbQuickscreen->isChecked()); }

void TfrmTester::cbShowTextChange() { Memo1->setVisible(cbShowText->isChecked()); }

// A click only reapplies the change handler, so both events leave Memo1 in the same state.
void TfrmTester::cbShowTextClick() { cbShowTextChange(); }

void TfrmTester::btnFontClick() {
  if (const auto font = lerno::dialogs().chooseFont(Memo1->font()))
    Memo1->setFont(*font);
}

void TfrmTester::MenuItem8Click() {
  // isVisibleTo(this) reads the widget's own flag relative to the window, so the toggle still
  // flips correctly while the window itself is hidden or minimised.
  edit2->setVisible(!edit2->isVisibleTo(this));
  Label12->setVisible(!Label12->isVisibleTo(this));
}

void TfrmTester::MenuItem11Click() {
  // The five tone controls start hidden together and flip together here, so they stay in step.
  for (QWidget* w : {static_cast<QWidget*>(SpinEdit2), static_cast<QWidget*>(Label16),
                     static_cast<QWidget*>(SpinEdit3), static_cast<QWidget*>(Label17),
                     static_cast<QWidget*>(CheckBox3)})
    w->setVisible(!w->isVisibleTo(this));
}

void TfrmTester::MenuItem12Click() { ShowUppercase = !ShowUppercase; }

void TfrmTester::MenuItem15Click() { ShowTime = !ShowTime; }

void TfrmTester::Image1Click() {
  // The pause is cleared and queued events are handled before close() begins the window's closing.
  Paused = false;
  lerno::ProcessMessages();
  close();
}

// The "Toggle …" items carry a check mark that says whether their view or flag is on. The
// drill and the text sources change the same controls, so the marks are read from the
// window whenever the menu opens.
void TfrmTester::ShowToggleStates() {
  // SpinEdit2 stands for all five tone controls, because they are shown and hidden together.
  const std::pair<QAction*, bool> toggles[] = {
      {MenuItem8, edit2->isVisibleTo(this)},
      {MenuItem11, SpinEdit2->isVisibleTo(this)},
      {MenuItem12, ShowUppercase},
      {MenuItem15, ShowTime},
  };
  for (const auto& [item, on] : toggles) {
    // The actions are made checkable on every call, so the mark appears however they were built.
    item->setCheckable(true);
    item->setChecked(on);
  }
}
