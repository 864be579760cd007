#include "review/TypingCalibration.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

using Press = TypingCalibration::Press;

// One trial: the beep starts at `onset`, the key comes at `key`.
Press trial(TypingCalibration& c, std::uint32_t onset, std::uint32_t key) {
  c.beepQueued();
  if (key < onset) {
    // Pressed while the beep was on its way: judged once its start is known.
    EXPECT_EQ(c.keyPressed(key), Press::Pending);
    return c.beepHeard(onset);
  }
  EXPECT_EQ(c.beepHeard(onset), Press::Ignored);
  return c.keyPressed(key);
}

TEST(TypingCalibration, PressesBeforeTheBeepOrLongAfterItRestartTheTrial) {
  TypingCalibration c;
  EXPECT_EQ(c.keyPressed(100), Press::Ignored) << "not started";
  c.start();
  EXPECT_EQ(c.keyPressed(100), Press::Early) << "during the wait";
  EXPECT_TRUE(c.waitingForBeep());
  EXPECT_EQ(trial(c, 5000, 4990), Press::Early) << "pressed during the beep's way, before it began";
  EXPECT_EQ(trial(c, 9000, 9000 + MaxTypingLatencyMs + 1), Press::TooLate);
  c.beepQueued();
  c.beepHeard(12000);
  EXPECT_EQ(c.noKey(), Press::TooLate) << "no key at all";
  EXPECT_EQ(c.noKey(), Press::Ignored);
  EXPECT_EQ(c.trialsDone(), 0);
  EXPECT_FALSE(c.medianMs());
  // The tick wraps between beep and key.
  EXPECT_EQ(trial(c, 0xFFFF'FF00u, 0x0000'0040u), Press::Counted);
  EXPECT_EQ(c.medianMs(), 320.0);
}

TEST(TypingCalibration, MedianOfTheTrialsEndsTheCalibration) {
  TypingCalibration c;
  c.start();
  std::uint32_t tick = 1000;
  for (int i = 0; i < CalibrationTrials; ++i) {
    tick += 3000;
    // 200, 210, ..., 340 ms, the slowest first.
    EXPECT_EQ(trial(c, tick, tick + 340 - 10 * i), Press::Counted);
  }
  EXPECT_TRUE(c.finished());
  EXPECT_FALSE(c.running());
  EXPECT_EQ(c.medianMs(), 270.0);
  EXPECT_EQ(c.keyPressed(tick + 5000), Press::Ignored);
}

TEST(TypingCalibration, WaitsStayInTheirRange) {
  EXPECT_EQ(TypingCalibration::waitMs(0.0), MinCalibrationWaitMs);
  EXPECT_LT(TypingCalibration::waitMs(0.999999), MaxCalibrationWaitMs);
  EXPECT_EQ(TypingCalibration::waitMs(0.5), (MinCalibrationWaitMs + MaxCalibrationWaitMs) / 2);
}

} // namespace
} // namespace lerno::review
