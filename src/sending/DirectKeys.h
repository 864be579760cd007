#pragma once
// Keys read straight from the display server on a thread of their own, so that a key sounds
// at once however busy the window's thread is (a repaint, the accessibility bus, the record).
// This is that thread's logic, free of the display server: the window's thread says which keys
// key and whether the key area has the focus; the key thread hands each key event over and the
// sidetone hears it without waiting for anything. The window still sees the same events later
// and keys nothing for a key this path understands (`DirectStroke`).
#include "sending/HeldKeys.h"
#include "sending/KeyBindings.h"
#include "sending/KeyingOutput.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>

namespace lerno {

// The key an X11 keycode and its unshifted keysym name, as the window's key events name it;
// none for a key this path leaves to the window (only the printable ASCII keys, Space and the
// two Ctrl, Shift and Alt keys are read here).
std::optional<KeyStroke> DirectStroke(std::uint32_t keycode, std::uint32_t keysym);

struct KeySetup {
  KeyBindings keys;
  KeyerMode mode = KeyerMode::Straight;
  bool swapPaddles = false;
};

class DirectKeys {
public:
  explicit DirectKeys(KeyingOutput& output) : output_(output) {}

  // Window thread.
  void setup(const KeySetup& setup);
  // Whether keys key: the key area has the focus. Going off forgets the keys held; the window
  // lets go of their inputs itself.
  void arm(bool on);

  // Key thread: a key went down or up (a repeat of the keyboard comes as a press of a held key).
  void keyEvent(std::uint32_t keycode, std::uint32_t keysym, bool down);

private:
  KeyingOutput& output_;
  std::mutex setupLock_; // the key thread only tries it: a setup being changed waits a key
  KeySetup pendingSetup_;
  std::atomic<bool> setupChanged_{false};
  std::atomic<bool> armed_{false};
  std::atomic<std::uint32_t> disarmed_{0}; // how often the focus left

  // Key thread only.
  KeySetup setup_;
  HeldKeys held_;
  std::uint32_t disarmedSeen_ = 0;
};

} // namespace lerno
