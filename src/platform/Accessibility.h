#pragma once
// What a screen reader is told beyond the accessible names (AccessibleNames.h).
class QAccessibleEvent;
class QString;
class QWidget;

namespace lerno {

// Once, before any window is made: a control is named by its caption and tells its value
// besides, on every platform.
// - A label given a name of its own ("Score", "Fist rating", "Character") reports the text it
//   shows as its accessible description (unless it was given one), so that the value is read
//   and never hidden behind the fixed name. A label without one is named by its text.
// - A drop-down list is named by its accessible name or its label's caption ("Mode"), and its
//   chosen item is its value ("Iambic B"); Qt alone names it by the item on Linux.
void InstallAccessibleValues();

// Speaks `text` (the result of an answer) through a screen reader: it becomes the accessible
// description of the control that has the keyboard focus in `window` (the window itself when
// none has), whose change a screen reader speaks; a change is sent even for the same text.
void Announce(QWidget& window, const QString& text);

// Where Announce sends its event: Qt's accessibility (which drops it while no screen reader
// listens), unless a test records it instead. Null restores Qt's.
using AccessibleEventSink = void (*)(QAccessibleEvent* event);
void setAccessibleEventSink(AccessibleEventSink sink);

} // namespace lerno
