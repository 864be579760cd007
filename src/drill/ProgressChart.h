#pragma once
// The progress chart: one lime bar per position of the character order, the height being
// the character's weight.
#include <QString>
#include <QVector>
#include <QWidget>

struct ChartBar {
  double x = 0.0;  // position, 1 to 40
  double y = 0.0;  // weight
  QString label;   // empty while a drill runs
};

class ProgressChart : public QWidget {
  Q_OBJECT
public:
  explicit ProgressChart(QWidget* parent = nullptr);

  void clear();
  // Adds a bar one position to the right of the last.
  void addBar(double y, const QString& label);
  const QVector<ChartBar>& bars() const { return bars_; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QVector<ChartBar> bars_;
};
