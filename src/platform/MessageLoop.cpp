#include "platform/MessageLoop.h"

#include <QCoreApplication>
#include <QEventLoop>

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

} // namespace lerno
