/*
 * Draws one small bar chart for each entry of Rows, each a figure of DayProgress across every day
 * given and scaled to that row's highest value, with the first and last day's labels along the
 * bottom. setDays stores the days, sets an accessible description of the latest seven and asks for
 * a repaint; paintEvent draws everything from days_. A row marked pendingUntilSet shows a "being
 * worked out" title while no day has its value.
 */
#include "record/ProgressOverDays.h"

#include <QPainter>
#include <algorithm>

using lerno::record::DayProgress;

namespace {
constexpr int SpokenDays = 7;
// With 20 px between days, a bar is 14 px wide with 3 px on each side.
constexpr double BarShare = 0.7; // of the spacing between days
const QColor Lime(0, 255, 0);

struct Row {
  QString title;
  // The captureless lambdas below convert to this pointer; no value means no figure that day,
  // drawn as zero.
  std::optional<double> (*value)(const DayProgress&);
  QString unit;
  bool pendingUntilSet = false; // worked out apart from the rest: empty only until it is
};
const Row Rows[] = {
    {QStringLiteral("Practice minutes"),
     [](const DayProgress& d) -> std::optional<double> { return d.minutes; }, QStringLiteral(" min")},
    {QStringLiteral("Accuracy"),
     [](const DayProgress& d) -> std::optional<double> {
       // Accuracy is kept as a fraction: 0.87 shows as 87.
       return d.accuracy ? std::optional<double>(*d.accuracy * 100) : std::nullopt;
     },
     QStringLiteral("%")},
    {QStringLiteral("Median reaction"), [](const DayProgress& d) { return d.medianReactionMs; },
     QStringLiteral(" ms")},
    {QStringLiteral("Characters known"),
     [](const DayProgress& d) -> std::optional<double> {
       return d.known ? std::optional<double>(*d.known) : std::nullopt;
     },
     QString(), true},
    {QStringLiteral("Copy score"), [](const DayProgress& d) { return d.copyScore; }, QString()},
    {QStringLiteral("Sending speed"), [](const DayProgress& d) { return d.sendingWpm; },
     QStringLiteral(" wpm")},
    {QStringLiteral("Fist rating"), [](const DayProgress& d) { return d.fistRating; }, QString()},
};
} // namespace

ProgressOverDays::ProgressOverDays(QWidget* parent) : QWidget(parent) {
  QFont small = font();
  small.setPixelSize(10);
  setFont(small);
}

void ProgressOverDays::setDays(std::vector<DayProgress> days) {
  days_ = std::move(days);
  // With more than seven days only the last seven are described: of ten days, days 4 to 10.
  const auto first = days_.size() > SpokenDays ? days_.end() - SpokenDays : days_.begin();
  // Known counts are worked out apart from the rest, so a list without any of them is told as
  // pending; an empty list is not.
  const bool knownPending =
      !days_.empty() && std::none_of(days_.begin(), days_.end(), [](const DayProgress& d) { return d.known; });
  setAccessibleDescription(QStringLiteral("The last 7 days. ") +
                           lerno::record::describeProgress(std::span<const DayProgress>(first, days_.end())) +
                           (knownPending ? QStringLiteral(" Characters known: being worked out.") : QString()));
  update();
}

void ProgressOverDays::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  const QFontMetrics metrics(font());
  const int text = metrics.height();
  // The bottom text line is kept for the dates and the rest is split among the rows: height 290
  // with 14 px text gives each of the seven rows 39 px.
  const int rowHeight = (height() - text) / static_cast<int>(std::size(Rows));
  const int left = 4;
  const int right = width() - 4;
  // A row no taller than two text lines, or a widget too narrow, gets only the background.
  if (days_.empty() || rowHeight <= 2 * text || right <= left)
    return;
  const double spacing = static_cast<double>(right - left) / static_cast<double>(days_.size());

  for (std::size_t r = 0; r < std::size(Rows); ++r) {
    const Row& row = Rows[r];
    const int top = static_cast<int>(r) * rowHeight;
    const QRect plot(QPoint(left, top + text + 1), QPoint(right, top + rowHeight - 2));
    painter.fillRect(plot, Qt::white);
    double highest = 0.0;
    for (const DayProgress& d : days_)
      highest = std::max(highest, row.value(d).value_or(0.0));
    painter.setPen(palette().windowText().color());
    // A row whose figures are still being worked out says so instead of showing none.
    const bool pending = std::all_of(days_.begin(), days_.end(), [&row](const DayProgress& d) {
      return row.pendingUntilSet && !row.value(d);
    });
    painter.drawText(QPoint(left, top + metrics.ascent()),
                     pending ? QStringLiteral("%1: being worked out…").arg(row.title)
                             : QStringLiteral("%1 (highest %2%3)").arg(row.title).arg(qRound(highest)).arg(row.unit));
    // A row without any positive value keeps its title but gets no bars, which also keeps the
    // division below from being by zero.
    if (highest <= 0.0)
      continue;
    for (std::size_t i = 0; i < days_.size(); ++i) {
      const double value = row.value(days_[i]).value_or(0.0);
      // With highest 40 and a plot 30 px high, a value of 10 gives 7 px, truncated from 7.5.
      const int barHeight = static_cast<int>(value / highest * plot.height());
      const double x = plot.left() + spacing * static_cast<double>(i) + spacing * (1 - BarShare) / 2;
      // QRect's bottom is inclusive, so the +1 lets each bar end on the plot's last pixel row.
      painter.fillRect(QRectF(x, plot.bottom() - barHeight + 1, spacing * BarShare, barHeight), Lime);
    }
  }
  // Dates of the first and the last day along the bottom.
  painter.setPen(palette().windowText().color());
  // days_ cannot be empty here, as the early return above shows.
  painter.drawText(QRect(left, height() - text, right - left, text), Qt::AlignLeft, days_.front().day);
  painter.drawText(QRect(left, height() - text, right - left, text), Qt::AlignRight, days_.back().day);
}
