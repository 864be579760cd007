#pragma once
// The "Conditions" window: noise, fading, another station and the receiver filter, each with
// its switch and its values. Every change is heard at once and kept in the working folder's
// "lerno-conditions.ini".
#include "conditions/ConditionsMixer.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QMainWindow;
class QSpinBox;

namespace lerno {

class PracticeHost;

class ConditionsWindow : public QDialog {
  Q_OBJECT

public:
  ConditionsWindow(PracticeHost& host, const QString& settingsPath);

protected:
  void showEvent(QShowEvent* event) override;

private:
  void display(const ConditionSettings& settings);
  ConditionSettings read() const;
  void changed();
  // Says once per opening that the file cannot be written; the sound still follows.
  void saved(const QString& failure);

  PracticeHost& host_;
  QString settingsPath_;
  bool showing_ = false;
  bool saveFailureShown_ = false;
  QCheckBox* noise_;
  QDoubleSpinBox* snr_;
  QCheckBox* fading_;
  QDoubleSpinBox* fadingDepth_;
  QDoubleSpinBox* fadingPeriod_;
  QCheckBox* interference_;
  QSpinBox* offset_;
  QSpinBox* interferenceWpm_;
  QDoubleSpinBox* interferenceLevel_;
  QCheckBox* filter_;
  QSpinBox* filterWidth_;
  QDoubleSpinBox* seed_; // the whole unsigned 32-bit range
  QCheckBox* answerMode_;
};

// A note in the window's status bar while any band condition is on, so that a learner whose
// conditions came back from the file at start knows where the noise comes from.
void ShowConditionsState(QMainWindow& window, const ConditionSettings& settings);

} // namespace lerno
