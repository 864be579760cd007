#pragma once
// One step of the message loop, for long handlers that let other handlers run between
// their own steps.
namespace lerno {

// Handles every pending event and returns when none is left.
void ProcessMessages();
// Waits until at least one event arrives, then handles what is pending. Used where a
// handler idles (a paused text run) so that it does not spin a processor core.
void WaitForMessages();

// Tests replace both steps so that a nested loop can be scripted.
struct MessageLoopHooks {
  void (*process)() = nullptr;
  void (*wait)() = nullptr;
};
void setMessageLoopHooks(MessageLoopHooks hooks);

} // namespace lerno
