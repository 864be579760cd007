/*
 * Builds a focusable label that passes key events to the `pressed` and `released` callbacks and
 * swallows the ones they claim. It recolours itself from the tone state and the focus. Focus
 * changes notify the callbacks, then refresh the hint and the colour. `pressed`, `released` and
 * `focusLost` are called without a check, so they must be set before events arrive.
 */
#include "sending/KeyingArea.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace lerno {

KeyStroke StrokeOf(const QKeyEvent& event) {
  // The portable text of the key code gives a name that does not depend on the platform.
  return {event.key(), event.nativeScanCode(), event.nativeVirtualKey(),
          QKeySequence(event.key()).toString(QKeySequence::PortableText)};
}

KeyingArea::KeyingArea() {
  setObjectName(QStringLiteral("KeyArea"));
  setAccessibleName(QStringLiteral("Key"));
  // Strong focus lets both a click and Tab give focus, which is what the hint tells the user.
  setFocusPolicy(Qt::StrongFocus);
  setFrameShape(QFrame::Panel);
  setFrameShadow(QFrame::Sunken);
  setAlignment(Qt::AlignCenter);
  setWordWrap(true);
  setMinimumHeight(64);
  // Without this a label does not paint the Window colour that colour() sets.
  setAutoFillBackground(true);
}

void KeyingArea::setTone(bool on) {
  toneOn_ = on;
  colour();
}

void KeyingArea::showHint() {
  setText(hasFocus() ? keysText : QStringLiteral("Click here or Tab here to key.\n") + keysText);
  colour();
}

// A repeat of a key that keys is swallowed too, so that it does nothing elsewhere either.
void KeyingArea::keyPressEvent(QKeyEvent* event) {
  // The auto-repeat flag is passed on, so the callback decides how to treat repeats; accepting
  // stops the event here.
  if (pressed(StrokeOf(*event), event->isAutoRepeat()))
    return event->accept();
  QLabel::keyPressEvent(event);
}

void KeyingArea::keyReleaseEvent(QKeyEvent* event) {
  if (released(StrokeOf(*event), event->isAutoRepeat()))
    return event->accept();
  QLabel::keyReleaseEvent(event);
}

void KeyingArea::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  // Checked, unlike focusLost, so it may be left unset.
  if (focusGained)
    focusGained();
  showHint();
}

void KeyingArea::focusOutEvent(QFocusEvent* event) {
  QLabel::focusOutEvent(event);
  focusLost();
  showHint();
}

void KeyingArea::colour() {
  QPalette colours = palette();
  // The tone colour wins over the focus colour; with neither, the default palette's Window colour
  // is restored.
  colours.setColor(QPalette::Window, toneOn_      ? QColor(0xff, 0xd5, 0x4f)
                                     : hasFocus() ? QColor(0xdc, 0xf0, 0xc8)
                                                  : QPalette().color(QPalette::Window));
  setPalette(colours);
}

} // namespace lerno
