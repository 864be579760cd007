#include "app/ScreenFit.h"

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
    if (row.frame.width() <= row.screen.width() && row.frame.height() <= row.screen.height()) {
      EXPECT_TRUE(row.screen.contains(placed));
    }
  }
}

} // namespace
} // namespace lerno
