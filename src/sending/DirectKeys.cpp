/*
 * Turns raw X11 key events into keyer presses and releases on the key thread. The window thread
 * hands over bindings and focus through atomics and a lock that the key thread only tries. A new
 * setup is copied only when that lock is free, so a setup arriving mid-change takes effect on a
 * later key. Each loss of focus bumps a counter, and the key thread compares it before each event
 * to drop its held keys.
 */
#include "sending/DirectKeys.h"

namespace lerno {

std::optional<KeyStroke> DirectStroke(std::uint32_t keycode, std::uint32_t keysym) {
  struct Named {
    std::uint32_t keysym;
    int key;
  };
  static constexpr Named Modifiers[] = {{0xffe3, Qt::Key_Control}, {0xffe4, Qt::Key_Control},
                                        {0xffe1, Qt::Key_Shift},   {0xffe2, Qt::Key_Shift},
                                        {0xffe9, Qt::Key_Alt},     {0xffea, Qt::Key_Alt}};
  if (keysym == 0x20)
    return KeyStroke{Qt::Key_Space, keycode, keysym, QStringLiteral("Space")};
  // Printable ASCII from '!' to '~' maps to the Qt key of the same code: keysym 0x61 ('a') gives
  // key 'A' (0x41), named "A".
  if (keysym > 0x20 && keysym < 0x7f) {
    // Qt names a letter key by its capital, whatever the shift.
    const char c = static_cast<char>(keysym >= 'a' && keysym <= 'z' ? keysym - 'a' + 'A' : keysym);
    return KeyStroke{c, keycode, keysym, QString(QLatin1Char(c))};
  }
  for (const Named& modifier : Modifiers)
    if (modifier.keysym == keysym)
      return KeyStroke{modifier.key, keycode, keysym, QString()};
  return std::nullopt;
}

void DirectKeys::setup(const KeySetup& setup) {
  const std::lock_guard lock(setupLock_);
  pendingSetup_ = setup;
  setupChanged_.store(true, std::memory_order_release);
}

void DirectKeys::arm(bool on) {
  if (!on)
    disarmed_.fetch_add(1);
  armed_.store(on);
}

void DirectKeys::keyEvent(std::uint32_t keycode, std::uint32_t keysym, bool down) {
  const std::optional<KeyStroke> stroke = DirectStroke(keycode, keysym);
  if (!stroke)
    return;
  // Done before the armed test, so keys held when the focus left are forgotten even for an event
  // that is then ignored.
  if (const std::uint32_t disarmed = disarmed_.load(); disarmed != disarmedSeen_) {
    disarmedSeen_ = disarmed;
    held_ = HeldKeys();
  }
  if (!armed_.load())
    return;
  if (setupChanged_.load(std::memory_order_acquire)) {
    // The key thread never blocks here; when the lock is busy the flag stays set and the next key
    // tries again.
    if (std::unique_lock lock(setupLock_, std::try_to_lock); lock.owns_lock()) {
      setup_ = pendingSetup_;
      setupChanged_.store(false, std::memory_order_relaxed);
    }
  }
  const QString name = KeyName(*stroke);
  const std::optional<KeyInput> input = InputForKey(setup_.keys, setup_.mode, setup_.swapPaddles, name);
  // Repeats are passed as false: the key thread drops the marked ones, and an unmarked one reaches
  // held_ as a key already down.
  const KeyAction action = down ? held_.down(name, input, false) : held_.up(name, input, false);
  if (action.press)
    output_.keyDirect(*action.press, true);
  if (action.release)
    output_.keyDirect(*action.release, false);
}

} // namespace lerno
