/*
 * Builds square icons from a taller emblem drawing, either as rendered images or as a rewritten
 * SVG document. SquareIconImage scales the emblem's view box to fit the square at its own
 * proportions and centres it on a transparent canvas. SquareIconSvg keeps the emblem's inner
 * drawing, puts it on a square canvas whose side is the view box's larger dimension, and shifts it
 * to the middle. AppIcon reads the emblem from the program's embedded resources and collects one
 * pixmap for each size in IconSizes.
 */
#include "app/AppIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>
#include <QSvgRenderer>

// Q_INIT_RESOURCE is called outside any namespace, as that macro needs; AppIcon calls this before
// it reads ":/app/emblem.svg".
static void initAppResources() {
  Q_INIT_RESOURCE(app);
}

namespace lerno {

QImage SquareIconImage(const QString& svgFile, int size) {
  QSvgRenderer svg(svgFile);
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // A missing or unreadable file gives a fully transparent image rather than an error.
  if (!svg.isValid())
    return image;
  const QSizeF own = svg.viewBoxF().size();
  // For example, a 50x100 view box at size 32 fits to 16x32 and is drawn from x 8, y 0.
  const QSizeF fitted = own.scaled(size, size, Qt::KeepAspectRatio);
  QPainter painter(&image);
  svg.render(&painter, QRectF(QPointF((size - fitted.width()) / 2, (size - fitted.height()) / 2), fitted));
  return image;
}

QByteArray SquareIconSvg(const QByteArray& emblemSvg) {
  const QString text = QString::fromUtf8(emblemSvg);
  const QRegularExpressionMatch open =
      QRegularExpression(
          QStringLiteral(
              R"re(<svg\b[^>]*\bviewBox="([-\d.]+)[ ,]+([-\d.]+)[ ,]+([\d.]+)[ ,]+([\d.]+)"[^>]*>)re"))
          .match(text);
  // The last closing tag is taken, so nested svg elements stay inside the drawing. A close found
  // before the opening tag's end leaves no body, and the result is empty.
  const qsizetype close = text.lastIndexOf(QStringLiteral("</svg>"));
  if (!open.hasMatch() || close < open.capturedEnd())
    return {};
  const double left = open.captured(1).toDouble(), top = open.captured(2).toDouble();
  const double width = open.captured(3).toDouble(), height = open.captured(4).toDouble();
  // The width and height captures allow only digits and dots, so a negative size never matches.
  // For example, viewBox "10 0 50 100" gives side 100 and a shift of (100-50)/2-10 = 15 across, so
  // the drawing spans 25 to 75.
  const double side = std::max(width, height);
  const QString drawing = text.mid(open.capturedEnd(), close - open.capturedEnd());
  return QStringLiteral(
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">\n"
             "<g transform=\"translate(%2 %3)\">%4</g>\n"
             "</svg>\n")
      .arg(side)
      .arg((side - width) / 2 - left)
      .arg((side - height) / 2 - top)
      .arg(drawing)
      .toUtf8();
}

QIcon AppIcon() {
  initAppResources();
  QIcon icon;
  for (const int size : IconSizes)
    icon.addPixmap(QPixmap::fromImage(SquareIconImage(QStringLiteral(":/app/emblem.svg"), size)));
  return icon;
}

} // namespace lerno
