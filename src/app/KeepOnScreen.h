#pragma once
class QWidget;

namespace lerno {

// Moves a top-level window just enough that its frame lies wholly on the screen it is on.
// Before a window is first shown its frame is not known yet: the frame of its parent window
// stands in for it.
void KeepOnScreen(QWidget* window);

} // namespace lerno
