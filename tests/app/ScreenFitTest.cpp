/*
 * Table tests for window placement: FitOnScreen moves a frame's corner just enough to lie on a
 * screen rectangle, and PlaceNear opens a window beside or centred on an owner within its screen.
 * Each row is traced by its description, so a failure names the case.
 */
#include "platform/ScreenFit.h"

#include <gtest/gtest.h>

namespace lerno {
namespace {

TEST(ScreenFit, MovesAWindowJustEnoughToLieOnItsScreen) {
  const QRect laptop(0, 0, 1366, 768);
  const QRect withTopPanel(0, 32, 1366, 736);
  const QRect secondScreen(1366, 0, 1920, 1080);
  struct Row {
    const char* what;
    QRect screen;
    QRect frame;
    QPoint expected;
  };
  // Notepad row: 978+502 = 1480 passes 1366 by 114, giving x 864; in the oversized rows the top or
  // left edge stays on the screen instead.
  const Row rows[] = {
      {"fits: stays", laptop, {290, 83, 786, 605}, {290, 83}},
      {"touches the corner: stays", laptop, {866, 468, 500, 300}, {866, 468}},
      {"notepad's designed place: left by 114", laptop, {978, 289, 502, 337}, {864, 289}},
      {"below the bottom: up", laptop, {290, 83, 786, 724}, {290, 44}},
      {"above and left: down and right", withTopPanel, {-20, 10, 300, 200}, {0, 32}},
      {"taller than the screen: top edge on it", withTopPanel, {100, 300, 786, 800}, {100, 32}},
      {"wider than the screen: left edge on it", laptop, {50, 10, 1400, 300}, {0, 10}},
      {"second screen: fits within it", secondScreen, {3200, 900, 200, 300}, {3086, 780}},
      {"second screen: not pulled onto the first", secondScreen, {1400, 10, 200, 100}, {1400, 10}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QPoint corner = FitOnScreen(row.frame, row.screen);
    EXPECT_EQ(corner, row.expected);
    const QRect placed(corner, row.frame.size());
    // A frame larger than the screen cannot be contained, so containment is checked only for rows
    // that fit.
    if (row.frame.width() <= row.screen.width() && row.frame.height() <= row.screen.height()) {
      EXPECT_TRUE(row.screen.contains(placed));
    }
  }
}

TEST(ScreenFit, OpensAWindowBesideOrCentredOnTheMainWindow) {
  const QRect laptop(0, 0, 1366, 768);
  const QRect wide(0, 0, 2560, 1440);
  const QRect secondScreen(1366, 0, 1920, 1080);
  const QRect mainCentred(290, 83, 786, 605);  // the main window as it starts on the laptop
  const QRect mainAtLeft(0, 0, 786, 605);
  const QSize conditions(420, 360);
  const QSize statistics(700, 520);
  struct Row {
    const char* what;
    QRect screen;
    QRect owner;
    QSize size;
    Placement placement;
    QPoint expected;
  };
  // Beside rows keep an 8-pixel gap: 100+786+8 = 894 on the right, 900-420-8 = 472 on the left. In
  // the moved-up row the centred window would end below 768, so it rises to 768-520 = 248.
  const Row rows[] = {
      {"room on the right", wide, {100, 100, 786, 605}, conditions, Placement::Beside, {894, 100}},
      {"no room on the right: on the left", laptop, {900, 50, 400, 300}, conditions, Placement::Beside, {472, 50}},
      {"room on neither side: centred", laptop, mainCentred, conditions, Placement::Beside, {472, 205}},
      {"centred on it", wide, {100, 100, 786, 605}, conditions, Placement::Centred, {282, 222}},
      {"centred, then pulled onto the screen", laptop, mainAtLeft, statistics, Placement::Centred, {42, 42}},
      {"larger than the room below: moved up", laptop, {300, 400, 786, 300}, statistics, Placement::Centred, {342, 248}},
      {"on the main window's screen", secondScreen, {1500, 100, 786, 605}, conditions, Placement::Beside, {2294, 100}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const QPoint corner = PlaceNear(row.owner, row.size, row.screen, row.placement);
    EXPECT_EQ(corner, row.expected);
    // Every placement here must lie wholly on the screen, whatever the owner's position.
    EXPECT_TRUE(row.screen.contains(QRect(corner, row.size)));
  }
}

} // namespace
} // namespace lerno
