#include "drill/ProgressChart.h"

#include <QPainter>

ProgressChart::ProgressChart(QWidget* parent) : QWidget(parent) {}

void ProgressChart::clear() {
  bars_.clear();
  update();
}

void ProgressChart::addBar(double y, const QString& label) {
  const double x = bars_.isEmpty() ? 1.0 : bars_.last().x + 1.0;
  bars_.append({x, y, label});
  update();
}

void ProgressChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  if (bars_.isEmpty())
    return;
  const double spacing = width() / (bars_.size() + 1.0);
  for (const ChartBar& bar : bars_) {
    const double h = bar.y * (height() - 4);
    painter.fillRect(QRectF(bar.x * spacing - 0.35 * spacing, height() - h, 0.7 * spacing, h), Qt::green);
  }
}
