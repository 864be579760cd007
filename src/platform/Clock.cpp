/*
 * Supplies the process-wide Clock: a steady system clock by default, which setClock can swap, and
 * clock() hands out whichever one is current.
 */
#include "platform/Clock.h"

#include <chrono>
#include <thread>

namespace lerno {
namespace {
class SystemClock : public Clock {
public:
  std::uint32_t tickMs() override {
    const auto since = std::chrono::steady_clock::now().time_since_epoch();
    // The 64-bit millisecond count is truncated to 32 bits, so the tick wraps about every 49.7
    // days (2^32 ms).
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
  void sleepMs(std::uint32_t ms) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
};
SystemClock systemClock;
Clock* current = &systemClock;
} // namespace

Clock& clock() { return *current; }
void setClock(Clock* replacement) { current = replacement ? replacement : &systemClock; }

} // namespace lerno
