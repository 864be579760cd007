#pragma once
// Where the keys of sending practice go: a keyer and the tone it keys. The window hands over
// key presses and releases as they happen; the tone's edges come back as they sound.
#include "sending/Keyer.h"

#include <functional>

namespace lerno {

class KeyingOutput {
public:
  virtual ~KeyingOutput() = default;
  // Takes effect with the next element.
  virtual void setKeyer(KeyerMode mode, int wpm) = 0;
  // A key went down or up now. A second press of a held key changes nothing.
  virtual void press(KeyInput input) = 0;
  virtual void release(KeyInput input) = 0;
  // The same from the one thread that reads keys straight from the display server
  // (DirectKeys), never waiting; outputs without that path ignore it.
  virtual void keyDirect(KeyInput, bool /*down*/) {}
  // The tone off at once and the keyer at rest, as if every key were up.
  virtual void stop() = 0;
  // Whether the band conditions (noise, fading, filter) sound on the tone too; off at first.
  virtual void setConditionsOn(bool) {}

  // The tone went on or off at `edge.at`, in samples of the output's clock (12,000 a
  // second), called on the window's thread soon after it sounded.
  std::function<void(const ToneEdge& edge)> onKeyed;
};

} // namespace lerno
