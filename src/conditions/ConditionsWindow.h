#pragma once
// The "Conditions" window: noise, fading, another station and the receiver filter, each with
// its switch and its values. Every change is heard at once and kept in the working folder's
// "lerno-conditions.ini".
#include "conditions/ConditionsMixer.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;

namespace lerno {

class ConditionsWindow : public QDialog {
  Q_OBJECT

public:
  ConditionsWindow(QWidget* parent, const QString& settingsPath);

private:
  void display(const ConditionSettings& settings);
  ConditionSettings read() const;
  void changed();

  QString settingsPath_;
  bool showing_ = false;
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
  QSpinBox* seed_;
  QCheckBox* answerMode_;
};

} // namespace lerno
