// The speed, pitch and mode handlers of the main window.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Clock.h"
#include "platform/Convert.h"
#include "platform/Dialogs.h"
#include "sound/SoundUnit.h"
#include "timing/SpeedCalc.h"
#include "timing/SynchroniseButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>

namespace {
QString number(int value) { return QString::number(value); }
} // namespace

void TfrmTester::SetSpeed() {
  const lerno::SpeedResult r = lerno::CalculateSpeed(
      {SpeedEdit->text(), CSpeedEdit->text(), FCompression, CharSpaceFactor, WordSpaceFactor, FarnsworthRatio});
  CharSpeed = r.charSpeed;
  OverallSpeed = r.overallSpeed;
  DitMs = r.ditMs;
  CharGap = r.charGap;
  WordGap = r.wordGap;
  CharSpaceFactor = r.charSpaceFactor;
  WordSpaceFactor = r.wordSpaceFactor;
  FarnsworthRatio = r.farnsworthRatio;
  frmSoundUnit->DitLen = r.ditLen;
  frmSoundUnit->DahLen = r.dahLen;
  frmSoundUnit->CharGapLen = r.charGapLen;
  frmSoundUnit->WordGapLen = r.wordGapLen;
}

namespace {
// Sets `to` to the position of `from` and shows where it ended up. Setting a bar's position
// clamps it to the bar's range and, when the position really changes, runs that bar's
// change handler before returning; the synchronised bars rely on it.
void copyPosition(const QScrollBar* from, QScrollBar* to, QLineEdit* toBox) {
  to->setValue(from->value());
  toBox->setText(number(to->value()));
}

// Brings `other` to the position of `bar`. The other bar may stop at the end of its range
// without moving: then `bar` follows it back, so that synchronised speeds never part.
void bringTogether(QScrollBar* bar, QLineEdit* box, QScrollBar* other, QLineEdit* otherBox) {
  copyPosition(bar, other, otherBox);
  if (bar->value() != other->value())
    copyPosition(other, bar, box);
}

// One speed bar moved: its box follows, and while synchronised so does the other bar.
void speedBarMoved(TfrmTester& w, QScrollBar* bar, QLineEdit* box, QScrollBar* other, QLineEdit* otherBox) {
  box->setText(number(bar->value()));
  if (w.SpeedsSynchronised)
    bringTogether(bar, box, other, otherBox);
  w.SetSpeed();
}
} // namespace

void TfrmTester::SpeedScrollBarChange() {
  speedBarMoved(*this, SpeedScrollBar, SpeedEdit, CSpeedScrollbar, CSpeedEdit);
}

void TfrmTester::CSpeedScrollbarChange() {
  speedBarMoved(*this, CSpeedScrollbar, CSpeedEdit, SpeedScrollBar, SpeedEdit);
}

void TfrmTester::FreqScrollbarChange() {
  frmSoundUnit->Frequency = FreqScrollbar->value();
  FreqEdit->setText(number(FreqScrollbar->value()));
  SetSpeed();
}

void TfrmTester::SpinEdit1Change() {
  FCompression = lerno::StrToFloat(SpinEdit1->text());
  SetSpeed();
}

void TfrmTester::btnSynchoniseClick() {
  SpeedsSynchronised = !SpeedsSynchronised;
  lerno::ShowSynchroniseButton(*btnSynchonise, SpeedsSynchronised);
  if (SpeedsSynchronised) {
    const QString shownSpeed = SpeedEdit->text();
    bringTogether(CSpeedScrollbar, CSpeedEdit, SpeedScrollBar, SpeedEdit);
    // The character bar can stand where its box does not say (at start), so a box that now
    // shows another speed has the engine play that speed even when no bar moved.
    if (SpeedEdit->text() != shownSpeed)
      SetSpeed();
  }
}

namespace {
// The overall bar's range for slow or fast mode; the bounds are set before the position
// moves, so a position outside the new range is clamped first.
void setOverallRange(TfrmTester& w, int minimum, int maximum) {
  w.Label2->setText(number(minimum));
  w.Label3->setText(number(maximum));
  w.CSpeedScrollbar->setMinimum(minimum);
  w.CSpeedScrollbar->setMaximum(maximum);
}

void followOverallBarIfSynchronised(TfrmTester& w) {
  if (w.SpeedsSynchronised)
    copyPosition(w.CSpeedScrollbar, w.SpeedScrollBar, w.SpeedEdit);
}
} // namespace

void TfrmTester::MenuItem6Click() {
  if (FastMode)
    return;
  FastMode = true;
  setOverallRange(*this, 6, 40);
  CSpeedScrollbar->setValue(CSpeedScrollbar->value() * 2);
  CSpeedEdit->setText(number(CSpeedScrollbar->value()));
  SetSpeed();
  followOverallBarIfSynchronised(*this);
}

void TfrmTester::MenuItem7Click() {
  if (!FastMode)
    return;
  FastMode = false;
  setOverallRange(*this, 3, 20);
  CSpeedScrollbar->setValue(static_cast<int>(CSpeedScrollbar->value() * 0.5));
  CSpeedEdit->setText(number(CSpeedScrollbar->value()));
  SetSpeed();
  followOverallBarIfSynchronised(*this);
}

void TfrmTester::btnPlayNoteClick() {
  const std::uint32_t start = lerno::clock().tickMs();
  frmSoundUnit->PlayNote();
  const std::uint32_t elapsed = lerno::clock().tickMs() - start;
  lerno::dialogs().information(QStringLiteral("Time elapsed: %1 ms").arg(lerno::RoundHalfEven(elapsed / 3.0)));
}
