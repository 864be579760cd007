/*
 * Draws a keyed word as filled bars, the ideal marks above and the learner's below, on one time
 * axis. setWord copies both mark lists, takes the later of their last ends as the span that fills
 * the width, sets the accessible description and asks for a repaint. paintEvent then maps each
 * sample time to a pixel through xOf.
 */
#include "sending/KeyingPicture.h"

#include <QPainter>
#include <algorithm>

namespace lerno {

namespace {
const QColor IdealColour(0x60, 0x60, 0x60);
const QColor LearnerColour(0x15, 0x65, 0xc0);
} // namespace

KeyingPicture::KeyingPicture(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("KeyingPicture"));
  setAccessibleName(QStringLiteral("Keying picture"));
  setMinimumHeight(70);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KeyingPicture::setWord(const WordFeedback& feedback) {
  ideal_ = feedback.ideal;
  learner_ = feedback.learner;
  // Starting at 1 keeps xOf from dividing by zero when both lists are empty.
  span_ = 1;
  for (const auto* marks : {&ideal_, &learner_})
    if (!marks->empty())
      span_ = std::max(span_, marks->back().end);
  setAccessibleDescription(FeedbackDescription(feedback));
  update();
}

QRect KeyingPicture::idealRow() const {
  return {Margin, 8, width() - Margin - 8, height() / 2 - 14};
}
QRect KeyingPicture::learnerRow() const {
  return {Margin, height() / 2 + 6, width() - Margin - 8, height() / 2 - 14};
}

int KeyingPicture::xOf(std::int64_t at) const {
  const QRect row = idealRow();
  // The learner row shares the ideal row's left and width. At 480 pixels wide the row spans 412
  // pixels from 60, so sample 6000 of a 12000 span lands at 266.
  return row.left() + static_cast<int>(static_cast<double>(at) * row.width() / static_cast<double>(span_));
}

void KeyingPicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().base());
  const auto drawRow = [&](const QRect& row, const std::vector<KeyedMark>& marks, const QColor& colour,
                           const QString& caption) {
    painter.setPen(palette().text().color());
    painter.drawText(QRect(4, row.top(), Margin - 8, row.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     caption);
    for (const KeyedMark& mark : marks) {
      // A mark stays visible however short it is drawn.
      const int left = xOf(mark.start), right = std::max(xOf(mark.end), left + 1);
      painter.fillRect(QRect(left, row.top(), right - left, row.height()), colour);
    }
  };
  drawRow(idealRow(), ideal_, IdealColour, QStringLiteral("Ideal"));
  drawRow(learnerRow(), learner_, LearnerColour, QStringLiteral("Yours"));
}

} // namespace lerno
