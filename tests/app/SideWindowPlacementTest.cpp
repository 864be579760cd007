/*
 * Checks that side windows opened from the main window take their place from PlaceNear relative to
 * the main window, stay inside that screen's available area and take the main window's font
 * family. Each test triggers a menu action, finds the new top-level window by object name,
 * compares it, then closes it. Modal boxes are read and closed from a zero-delay timer, which
 * fires once the box's own event loop is running.
 */
#include "platform/ScreenFit.h"
#include "platform/Dialogs.h"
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

  // Linear scan over all top-level widgets; returns the first whose object name matches, or null
  // when none does.
  static QWidget* topLevel(const char* objectName) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == QLatin1String(objectName))
        return w;
    return nullptr;
  }

  // Where the window should be: near the main window, by its size as shown.
  QPoint expectedPlace(const QWidget& window, Placement placement) {
    // Uses the window's current frame size, so it gives the right place only after the window has
    // been shown and sized.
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

TEST_F(SideWindows, AMessageBelongsToTheWindowTheLearnerIsIn) {
  // Real boxes, closed as soon as they are up; the box's owner gets the keys back after it.
  setDialogs(nullptr);
  // The timer fires inside the information box's modal loop, so the lambda sees the box as the
  // active modal widget, records its parent and closes it, letting information() return; owner
  // stays null if no box came up.
  const auto ownerOfNextBox = [] {
    QWidget* owner = nullptr;
    QTimer::singleShot(0, [&owner] {
      if (QWidget* box = QApplication::activeModalWidget()) {
        owner = box->parentWidget();
        box->close();
      }
    });
    lerno::dialogs().information(QStringLiteral("A message"));
    return owner;
  };
  tester().activateWindow();
  QApplication::processEvents();
  EXPECT_EQ(ownerOfNextBox(), &tester());

  tester().findChild<QAction*>(QStringLiteral("ConditionsMenuItem"))->trigger();
  QWidget* side = topLevel("ConditionsWindow");
  ASSERT_NE(side, nullptr);
  side->activateWindow();
  QApplication::processEvents();
  // Where activation requests are ignored, the owner comparison would test nothing, so the test
  // skips instead of failing.
  if (QApplication::activeWindow() != side)
    GTEST_SKIP() << "this platform does not activate windows";
  EXPECT_EQ(ownerOfNextBox(), side);
  side->close();
}

TEST_F(SideWindows, TheAboutBoxOpensCentredOnTheMainWindow) {
  QPoint placed;
  QString family;
  // Position and font are captured while the box is up, then compared once trigger() has returned.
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
