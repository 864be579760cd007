#pragma once
// The thread that reads a window's keys straight from the X11 display server, for DirectKeys.
// Where there is no X11 display (another platform, Wayland, the offscreen tests) there is no
// such thread and the window keys the sidetone from its own key events.
#include "sending/DirectKeys.h"

#include <memory>

namespace lerno {

class KeyThread {
public:
  virtual ~KeyThread() = default; // stops the thread and waits for it
};

// Reads the key events that X11 window `window` receives and hands them to `keys`; none
// where that cannot be done.
std::unique_ptr<KeyThread> StartKeyThread(std::uintptr_t window, DirectKeys& keys);

} // namespace lerno
