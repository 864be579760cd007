/*
 * Tracks held bound keys by name, each with the input it went down with. An input is pressed when
 * its first key goes down and released when its last key comes up.
 */
#include "sending/HeldKeys.h"

#include <algorithm>
#include <set>

namespace lerno {

bool HeldKeys::inputHeld(KeyInput input) const {
  return std::any_of(held_.begin(), held_.end(), [&](const auto& key) { return key.second == input; });
}

// Example with Left Ctrl and "[" both Dit: Left Ctrl down presses Dit, "[" down is taken without a
// press, Left Ctrl up releases nothing, and "[" up releases Dit.
KeyAction HeldKeys::down(const QString& name, std::optional<KeyInput> input, bool autoRepeat) {
  if (!input)
    return {};
  // A repeat the keyboard did not mark as one is a key held already.
  if (autoRepeat || held_.contains(name))
    return {true, {}, {}};
  const bool wasHeld = inputHeld(*input);
  held_.emplace(name, *input);
  return {true, wasHeld ? std::nullopt : input, {}};
}

KeyAction HeldKeys::up(const QString& name, std::optional<KeyInput> input, bool autoRepeat) {
  const auto key = held_.find(name);
  // An up for a key not held is taken only if the key is bound now, and releases nothing.
  if (autoRepeat || key == held_.end())
    return {input.has_value(), {}, {}};
  const KeyInput released = key->second;
  held_.erase(key);
  return {true, {}, inputHeld(released) ? std::nullopt : std::optional(released)};
}

std::vector<KeyInput> HeldKeys::releaseAll() {
  // The set keeps an input held by two keys to a single release.
  std::set<KeyInput> inputs;
  for (const auto& key : held_)
    inputs.insert(key.second);
  held_.clear();
  return {inputs.begin(), inputs.end()};
}

} // namespace lerno
