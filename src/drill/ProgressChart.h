#pragma once
// The progress chart: one lime bar per position of the character order, the height being
// the character's weight, so the characters still found hard stand out as tall bars.
#include <QString>
#include <QVector>
#include <QWidget>

struct ChartBar {
  double x = 0.0;  // position, 1 to 40
  double y = 0.0;  // weight
  QString label;   // drawn under the bar; empty while a drill runs
  QString spoken;  // what a screen reader says for the bar, labelled or not
};

class ProgressChart : public QWidget {
  Q_OBJECT
public:
  explicit ProgressChart(QWidget* parent = nullptr);

  void clear();
  // Adds a bar one position to the right of the last.
  void addBar(double y, const QString& label, const QString& spoken);
  const QVector<ChartBar>& bars() const { return bars_; }
  // The bars as a screen reader reads them: "Q 0.2, 7 0.4, ...".
  QString spokenBars() const;

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  QVector<ChartBar> bars_;
};
