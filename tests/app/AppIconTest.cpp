/*
 * Checks the program's icon: the tall emblem SVG drawn centred on square images of each icon size,
 * a square SVG made from it that renders the same picture, and the main window's icon reused by
 * the notepad and about windows.
 */
#include "app/AppIcon.h"
#include "side/About.h"
#include "side/Notepad.h"
#include "support/AppFixture.h"

#include <QFile>
#include <QSvgRenderer>

namespace lerno::test {
namespace {

const QString emblem = QStringLiteral(LERNO_SOURCE_DIR "/src/app/emblem.svg");

// The fraction of a column's pixels that are not transparent.
double coveredShare(const QImage& image, int column) {
  int covered = 0;
  for (int y = 0; y < image.height(); ++y)
    covered += qAlpha(image.pixel(column, y)) > 0;
  // Any alpha above zero counts, so a wholly clear column gives 0.0 and a wholly drawn one 1.0.
  return double(covered) / image.height();
}

TEST(AppIcon, CentresTheTallEmblemOnASquare) {
  for (const int size : IconSizes) {
    SCOPED_TRACE(size);
    const QImage image = SquareIconImage(emblem, size);
    ASSERT_EQ(image.size(), QSize(size, size));
    // The emblem is 304 wide and 622 high: the side strips stay clear, the middle is drawn.
    const int strip = size * (622 - 304) / 2 / 622;
    EXPECT_EQ(coveredShare(image, 0), 0.0);
    EXPECT_EQ(coveredShare(image, size - 1), 0.0);
    EXPECT_GT(coveredShare(image, strip + 1), 0.9);
    EXPECT_GT(coveredShare(image, size - strip - 2), 0.9);
    EXPECT_GT(coveredShare(image, size / 2), 0.9);
  }
}

TEST(AppIcon, TheScalableIconIsTheSamePicture) {
  QFile file(emblem);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray svg = SquareIconSvg(file.readAll());
  QSvgRenderer renderer(svg);
  ASSERT_TRUE(renderer.isValid()) << svg.toStdString();
  // The square view box takes the emblem's height, 622, for both sides.
  EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 622, 622));
  QImage drawn(128, 128, QImage::Format_ARGB32_Premultiplied);
  drawn.fill(Qt::transparent);
  {
    QPainter painter(&drawn);
    renderer.render(&painter);
  }
  const QImage expected = SquareIconImage(emblem, 128);
  int differing = 0;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      differing += std::abs(qAlpha(drawn.pixel(x, y)) - qAlpha(expected.pixel(x, y))) > 8 ||
                   std::abs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y))) > 8;
  EXPECT_EQ(differing, 0);
  // Source without a view box gives an empty SVG.
  EXPECT_TRUE(SquareIconSvg("<svg width=\"10\">no view box</svg>").isEmpty());
}

class WindowIcons : public AppFixture {};

TEST_F(WindowIcons, EveryWindowShowsTheProgramsIcon) {
  const QIcon icon = tester().windowIcon();
  ASSERT_FALSE(icon.isNull());
  EXPECT_EQ(icon.availableSizes().size(), std::size(IconSizes));
  for (const QSize& size : icon.availableSizes())
    EXPECT_EQ(size.width(), size.height());
  // Equal cache keys show that the notepad and about windows carry the main window's icon itself,
  // not one built again.
  for (QWidget* window : {static_cast<QWidget*>(frmNotepad), static_cast<QWidget*>(frmAbout)})
    EXPECT_EQ(window->windowIcon().cacheKey(), icon.cacheKey()) << window->objectName().toStdString();
}

} // namespace
} // namespace lerno::test
