/*
 * A label that paints its SVG resource stretched to its whole size and emits clicked when the left
 * button is released inside it. Each resize paints the picture again at the screen's pixel ratio.
 */
#include "app/ClickableImage.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSvgRenderer>

ClickableImage::ClickableImage(const QString& svgResource, QWidget* parent)
    : QLabel(parent), resource_(svgResource) {
  setCursor(Qt::PointingHandCursor);
}

void ClickableImage::mouseReleaseEvent(QMouseEvent* event) {
  // A press that is dragged off the picture before release emits nothing. The base handler still
  // runs either way.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
    Q_EMIT clicked();
  QLabel::mouseReleaseEvent(event);
}

void ClickableImage::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  render();
}

// Draws the picture stretched to the box, as a stretched image would be.
void ClickableImage::render() {
  // A box with no area has nothing to paint, so the current pixmap is kept.
  if (width() <= 0 || height() <= 0)
    return;
  QSvgRenderer svg(resource_);
  const qreal ratio = devicePixelRatioF();
  // The pixmap is sized in device pixels, then tagged with the ratio so that it shows at the
  // widget's logical size.
  QPixmap pixmap(QSize(width(), height()) * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  svg.render(&painter, QRectF(0, 0, width(), height()));
  setPixmap(pixmap);
}
