#include "drill/ProgressChart.h"

#include <QPainter>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace {
constexpr double BarShare = 0.7;  // of the spacing between positions
constexpr double WeightMark = 0.2; // between the marks of the weight axis
constexpr int PositionMark = 5;    // between the marks of the position axis
constexpr int Tick = 3;            // pixels
const QColor Lime(0, 255, 0);
} // namespace

ProgressChart::ProgressChart(QWidget* parent) : QWidget(parent) {
  QFont small = font();
  small.setPixelSize(10);
  setFont(small);
}

void ProgressChart::clear() {
  bars_.clear();
  setAccessibleDescription(QString());
  update();
}

void ProgressChart::addBar(double y, const QString& label, const QString& spoken) {
  const double x = bars_.isEmpty() ? 1.0 : bars_.last().x + 1.0;
  bars_.append({x, y, label, spoken});
  setAccessibleDescription(spokenBars());
  update();
}

QString ProgressChart::spokenBars() const {
  QStringList parts;
  parts.reserve(bars_.size());
  for (const ChartBar& bar : bars_)
    parts << bar.spoken + QLatin1Char(' ') + QString::number(bar.y, 'f', 1);
  return parts.join(QStringLiteral(", "));
}

void ProgressChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QFontMetrics metrics(font());
  const int textHeight = metrics.height();

  // Plot area: room on the left for the weight marks, below for the labels and positions.
  const int left = metrics.horizontalAdvance(QStringLiteral("0.0")) + Tick + 4;
  const int top = textHeight / 2 + 1;
  const int right = width() - 8;
  const int bottom = height() - 2 * textHeight - Tick - 1;
  if (right <= left || bottom <= top)
    return;
  const QRect plot(QPoint(left, top), QPoint(right, bottom));
  painter.fillRect(plot, Qt::white);

  double highest = 1.0;
  for (const ChartBar& bar : bars_)
    highest = std::max(highest, bar.y);
  const double yScale = plot.height() / highest;
  const int count = std::max(static_cast<int>(bars_.size()), 40);
  const double spacing = static_cast<double>(plot.width()) / count;
  const auto xAt = [&](double position) { return plot.left() + (position - 0.5) * spacing; };
  const auto yAt = [&](double weight) { return plot.bottom() - weight * yScale; };

  // Weight axis with a faint grid line at each mark.
  const QColor axisColour = palette().color(QPalette::WindowText);
  for (int i = 0; i * WeightMark <= highest + 1e-9; ++i) {
    const double weight = i * WeightMark;
    const double y = yAt(weight);
    painter.setPen(QPen(Qt::lightGray, 0, Qt::DotLine));
    painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
    painter.setPen(axisColour);
    painter.drawLine(QPointF(plot.left() - Tick, y), QPointF(plot.left(), y));
    painter.drawText(QRectF(0, y - textHeight / 2.0, left - Tick - 2, textHeight),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(weight, 'f', 1));
  }

  painter.setPen(QPen(Qt::black, 0));
  painter.setBrush(Lime);
  for (const ChartBar& bar : bars_) {
    const double centre = xAt(bar.x);
    const double barWidth = BarShare * spacing;
    painter.drawRect(QRectF(centre - barWidth / 2, yAt(bar.y), barWidth, bar.y * yScale));
  }

  painter.setPen(axisColour);
  painter.drawLine(plot.bottomLeft(), plot.topLeft());
  painter.drawLine(plot.bottomLeft(), plot.bottomRight());
  // Under the axis: the bar labels under their bars, then the position marks. The marks get
  // no ticks, which would run into the labels of the bars they stand under.
  const double labelsTop = plot.bottom() + Tick;
  for (const ChartBar& bar : bars_) {
    if (!bar.label.isEmpty())
      painter.drawText(QRectF(xAt(bar.x) - spacing / 2, labelsTop, spacing, textHeight),
                       Qt::AlignCenter, bar.label);
  }
  const double numbersTop = labelsTop + textHeight;
  for (int position = PositionMark; position <= count; position += PositionMark) {
    const double x = xAt(position);
    painter.drawText(QRectF(x - spacing, numbersTop, 2 * spacing, textHeight), Qt::AlignCenter,
                     QString::number(position));
  }
}
