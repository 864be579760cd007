#pragma once
// Which bound keys are held down, so that the keyer hears each input go down and up once:
// repeats of the keyboard are ignored, and an input bound to two keys is up only when both
// are. The keyer's input of a key is the one it had when it went down.
#include "sending/Keyer.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace lerno {

// What a key event does.
struct KeyAction {
  bool taken = false; // the key keys: nothing else sees the event
  std::optional<KeyInput> press, release;
  bool operator==(const KeyAction&) const = default;
};

class HeldKeys {
public:
  // Key `name` went down or up; `input`: what it keys now, none for a key that is not bound.
  // A repeat of a bound key is taken and does nothing else.
  KeyAction down(const QString& name, std::optional<KeyInput> input, bool autoRepeat);
  KeyAction up(const QString& name, std::optional<KeyInput> input, bool autoRepeat);
  // Every key let go at once (the focus left): the inputs to release, each once.
  std::vector<KeyInput> releaseAll();

private:
  bool inputHeld(KeyInput input) const;
  std::map<QString, KeyInput> held_; // by key name
};

} // namespace lerno
