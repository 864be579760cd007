#pragma once
// The progress-over-days chart of the statistics window: practice minutes, accuracy, median
// reaction time, characters known, the copy score, and sending speed and fist rating per day,
// rows of bars drawn like the drill's progress chart.
#include "record/RecordStats.h"

#include <QWidget>

class ProgressOverDays : public QWidget {
  Q_OBJECT
public:
  explicit ProgressOverDays(QWidget* parent = nullptr);
  // Shows the days; a screen reader hears the figures of the last seven.
  void setDays(std::vector<lerno::record::DayProgress> days);
  const std::vector<lerno::record::DayProgress>& days() const { return days_; }
  QSize sizeHint() const override { return {420, 420}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::vector<lerno::record::DayProgress> days_;
};
