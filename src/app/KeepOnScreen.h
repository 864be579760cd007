#pragma once
#include "platform/ScreenFit.h"

class QWidget;

namespace lerno {

// Moves a top-level window just enough that its frame lies wholly on the screen it is on.
// Before a window is first shown its frame is not known yet: the frame of its parent window
// stands in for it.
void KeepOnScreen(QWidget* window);

// Readies a window of the program to open near the main window: beside it or centred on it,
// wholly on the main window's screen, in the main window's font family. Call it as the window
// is about to be shown; without a main window it only keeps the window on its screen.
void PlaceNearMainWindow(QWidget* window, Placement placement = Placement::Beside);

// The same for a window whose place is given relative to the main window's top-left corner.
void PlaceNearMainWindow(QWidget* window, QPoint offset);

// Shows a non-modal window of the program, placed as PlaceNearMainWindow places it when it
// opens, and brings it to the front when it is open already.
void ShowNearMainWindow(QWidget* window, Placement placement = Placement::Beside);

} // namespace lerno
