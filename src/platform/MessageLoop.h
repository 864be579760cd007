#pragma once
// One step of the message loop, for long handlers that let other handlers run between
// their own steps.
#include <cstdint>
#include <functional>

namespace lerno {

// Handles every pending event and returns when none is left.
void ProcessMessages();
// Waits until at least one event arrives, then handles what is pending. Used where a
// handler idles (a paused text run) so that it does not spin a processor core.
void WaitForMessages();
// Waits until at least one event arrives or `atMostMs` milliseconds have passed, handling
// what arrives.
void WaitForMessages(std::uint32_t atMostMs);
// Waits `ms` milliseconds on the clock while handling events, so the window stays
// responsive; returns early once `ended` says so.
void WaitResponsively(std::uint32_t ms, const std::function<bool()>& ended);

// Tests replace the steps so that a nested loop can be scripted. A timed wait with no hook
// of its own lets the test clock's time pass.
struct MessageLoopHooks {
  void (*process)() = nullptr;
  void (*wait)() = nullptr;
  void (*waitAtMost)(std::uint32_t ms) = nullptr;
};
void setMessageLoopHooks(MessageLoopHooks hooks);

} // namespace lerno
