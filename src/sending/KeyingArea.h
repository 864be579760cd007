#pragma once
// The "Key" area of sending practice: while it has the focus, the keys the window binds key
// the sidetone and every other key goes on as usual. It shows which keys key, and its colour
// says whether the tone sounds.
#include "sending/KeyBindings.h"

#include <QLabel>

#include <functional>

class QKeyEvent;

namespace lerno {

// A key event as the bindings name its key.
KeyStroke StrokeOf(const QKeyEvent& event);

class KeyingArea final : public QLabel {
public:
  KeyingArea();
  // Whether the key keys (then the event goes no further); the focus left.
  std::function<bool(const KeyStroke&, bool autoRepeat)> pressed, released;
  std::function<void()> focusLost, focusGained;
  QString keysText;

  void setTone(bool on);
  void showHint();

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

private:
  // Yellow while the tone sounds, green while keys key, grey otherwise.
  void colour();
  bool toneOn_ = false;
};

} // namespace lerno
