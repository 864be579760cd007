/*
 * Runs steps of Qt's event loop, or a test's hooks when they are set. WaitResponsively builds
 * timed waits that can end early on top of these steps, measured on the shared clock.
 */
#include "platform/MessageLoop.h"

#include "platform/Clock.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <climits>

namespace lerno {
namespace {
MessageLoopHooks hooks;
}

void setMessageLoopHooks(MessageLoopHooks replacement) { hooks = replacement; }

void ProcessMessages() {
  if (hooks.process)
    return hooks.process();
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WaitForMessages() {
  if (hooks.wait)
    return hooks.wait();
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WaitForMessages(std::uint32_t atMostMs) {
  if (hooks.waitAtMost)
    return hooks.waitAtMost(atMostMs);
  // A test that scripts the loop without a hook for timed waits gets a sleep on the clock instead,
  // which lets a test clock's time pass.
  if (hooks.process || hooks.wait)
    return clock().sleepMs(atMostMs);
  // The timer's own event ends the wait when nothing else arrives first.
  QTimer wake;
  wake.setSingleShot(true);
  // QTimer takes an int, so a wait longer than INT32_MAX milliseconds is capped.
  wake.start(static_cast<int>(std::min<std::uint32_t>(atMostMs, INT32_MAX)));
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void WaitResponsively(std::uint32_t ms, const std::function<bool()>& ended) {
  const std::uint32_t start = clock().tickMs();
  for (;;) {
    if (ended())
      return;
    // Unsigned subtraction keeps elapsed right across the tick's wrap: a start of 4294967290 and a
    // tick of 10 give 16.
    const std::uint32_t elapsed = clock().tickMs() - start;
    if (elapsed >= ms)
      return;
    WaitForMessages(ms - elapsed);
  }
}

} // namespace lerno
