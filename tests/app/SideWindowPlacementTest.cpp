#include "app/ScreenFit.h"
#include "side/About.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QTimer>

namespace lerno::test {
namespace {

class SideWindows : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    // A family no window has of its own, so that following it shows.
    QFont font = tester().font();
    font.setFamily(QStringLiteral("Liberation Serif"));
    tester().setFont(font);
    showMainWindow();
  }

  static QWidget* topLevel(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String(objectName))
        return w;
    return nullptr;
  }

  // Where the window should be: near the main window, by its size as shown.
  QPoint expectedPlace(const QWidget& window, Placement placement) {
    return PlaceNear(tester().frameGeometry(), window.frameGeometry().size(),
                     tester().screen()->availableGeometry(), placement);
  }
};

TEST_F(SideWindows, OpenNearTheMainWindowOnItsScreenInItsFontFamily) {
  struct Row {
    const char* menuItem;
    const char* window;
    Placement placement;
  };
  const Row rows[] = {
      {"StatisticsMenuItem", "StatisticsWindow", Placement::Centred},
      {"ConditionsMenuItem", "ConditionsWindow", Placement::Beside},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.window);
    tester().findChild<QAction*>(QLatin1String(row.menuItem))->trigger();
    QWidget* window = topLevel(row.window);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->pos(), expectedPlace(*window, row.placement));
    EXPECT_TRUE(tester().screen()->availableGeometry().contains(window->frameGeometry()));
    EXPECT_EQ(window->font().family(), QStringLiteral("Liberation Serif"));
    window->close();
  }
}

TEST_F(SideWindows, TheAboutBoxOpensCentredOnTheMainWindow) {
  QPoint placed;
  QString family;
  QTimer::singleShot(0, [&] {
    placed = frmAbout->pos();
    family = frmAbout->font().family();
    frmAbout->close();
  });
  tester().MenuItem14->trigger();
  EXPECT_EQ(placed, expectedPlace(*frmAbout, Placement::Centred));
  EXPECT_EQ(family, QStringLiteral("Liberation Serif"));
}

} // namespace
} // namespace lerno::test
