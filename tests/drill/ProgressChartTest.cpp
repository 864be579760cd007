/*
 * Drives the main window's progress chart through the app fixture. When a drill starts, the 40
 * bars are unlabelled at weight 1.0; they take the characters' labels only once the drill stops,
 * and they keep their final weights. Showing the chart panel lengthens the window once, and hiding
 * it restores the height. A last test renders a standalone chart into an image and measures the
 * lime bars pixel by pixel.
 */
#include "drill/ProgressChart.h"
#include "support/AppFixture.h"
#include "support/QtPrinters.h"

#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

namespace lerno::test {
namespace {

class Chart : public AppFixture {
protected:
  // The main window is shown so that the visibility and height checks see real geometry.
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }
  ProgressChart& chart() { return *tester().Chart1; }
  QStringList labels() {
    QStringList result;
    for (const ChartBar& bar : chart().bars())
      result << bar.label;
    return result;
  }
  // Enters the given start number and presses the drill button to begin a drill.
  void start(const QString& count) {
    tester().StartNumEdit->setText(count);
    tester().LernoButton->click();
  }
};

TEST_F(Chart, LabelsOnlyWhileNoDrillRuns) {
  start(QStringLiteral("1"));
  ASSERT_EQ(chart().bars().size(), 40);
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(chart().bars()[i].x, i + 1.0);
    EXPECT_EQ(chart().bars()[i].y, 1.0);
  }
  EXPECT_EQ(labels(), QStringList(40, QString()));

  // While the drill runs the bars stay unlabelled, yet the accessible description already names
  // each character with its weight.
  tester().StartNumEdit->setText(QStringLiteral("5"));
  tester().LernoSendButton->click();
  EXPECT_TRUE(chart().accessibleDescription().startsWith(
      QStringLiteral("Q 0.2, 7 0.2, Z 0.2, G 0.2, 0 0.2, 9 1.0, 8 1.0, O 1.0,")))
      << chart().accessibleDescription().toStdString();

  tester().LernoStopButton->click();
  const QStringList stopped = labels();
  ASSERT_EQ(stopped.size(), 40);
  EXPECT_EQ(stopped.mid(0, 8), (QStringList{"Q", "7", "Z", "G", "0", "9", "8", "O"}));
  EXPECT_EQ(stopped.mid(36), (QStringList{".", ",", "?", "/"}));
  EXPECT_EQ(chart().bars()[0].y, 0.2) << "the final weights stay";

  // A new order shows unlabelled at the next start and labelled at the next stop.
  tester().SetLernoMethodIndex(1);
  tester().rgLernoMethodClick();
  start(QStringLiteral("1"));
  EXPECT_EQ(labels(), QStringList(40, QString()));
  tester().LernoStopButton->click();
  EXPECT_EQ(labels().mid(0, 3), (QStringList{"K", "M", "R"}));
}

TEST_F(Chart, PanelLengthensTheWindowOnlyOnce) {
  EXPECT_FALSE(tester().Panel2->isVisibleTo(&tester()));
  const int height = tester().height();
  start(QStringLiteral("1"));
  EXPECT_TRUE(tester().Panel2->isVisibleTo(&tester()));
  // Opening the panel adds 119 pixels once. A second start with the panel already open adds
  // nothing, and a second hide changes nothing either.
  EXPECT_EQ(tester().height(), height + 119);
  tester().LernoStopButton->click();
  EXPECT_TRUE(tester().Panel2->isVisibleTo(&tester())) << "the final weights stay in view";
  start(QStringLiteral("1"));
  EXPECT_EQ(tester().height(), height + 119);
  tester().HideChartPanel();
  EXPECT_EQ(tester().height(), height);
  tester().HideChartPanel();
  EXPECT_EQ(tester().height(), height);
}

// The painted bars: 40 lime columns rising from one baseline, as tall as their weights.
TEST(ChartPainting, BarsRiseFromZeroInProportionToTheirWeights) {
  ProgressChart chart;
  chart.resize(769, 117);
  // Weights repeat 0.2, 0.6, 1.0, 1.0, 1.0 across the bars, so bars 1, 2 and 3 give the three
  // heights compared at the end.
  for (int i = 1; i <= 40; ++i)
    chart.addBar(i % 5 == 1 ? 0.2 : i % 5 == 2 ? 0.6 : 1.0, QString::number(i % 10), QString());
  QImage image(chart.size(), QImage::Format_RGB32);
  chart.render(&image);

  struct Column {
    int left, right, top, bottom;
  };
  QVector<Column> bars;
  const QRgb lime = qRgb(0, 255, 0);
  // For each pixel column that contains lime, the topmost and lowest lime rows are found. A column
  // right next to the previous bar widens that bar; any other column starts a new bar.
  for (int x = 0; x < image.width(); ++x) {
    int top = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
      if (image.pixel(x, y) == lime) {
        if (top < 0)
          top = y;
        bottom = y;
      }
    }
    if (top < 0)
      continue;
    if (!bars.isEmpty() && bars.last().right == x - 1) {
      bars.last().right = x;
      bars.last().top = std::min(bars.last().top, top);
    } else {
      bars.append({x, x, top, bottom});
    }
  }
  ASSERT_EQ(bars.size(), 40);
  // Average distance between bar left edges, used to express each bar's width as a share of its
  // slot.
  const double spacing = (bars[39].left - bars[0].left) / 39.0;
  const auto height = [&](int i) { return bars[i].bottom - bars[i].top + 1.0; };
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(bars[i].bottom, bars[0].bottom) << "one baseline, bar " << i + 1;
    EXPECT_NEAR((bars[i].right - bars[i].left + 2) / spacing, 0.7, 0.1) << "bar " << i + 1;
  }
  EXPECT_NEAR(height(0) / height(2), 0.2, 0.05);
  EXPECT_NEAR(height(1) / height(2), 0.6, 0.05);
  // A full-weight bar must be taller than half of the 117-pixel widget.
  EXPECT_GT(height(2), 117 / 2) << "a full weight fills most of the chart";
}

} // namespace
} // namespace lerno::test
