#pragma once
// Where a window goes so that it lies wholly on its screen.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace lerno {

// The top-left corner for a window's frame: its own when the frame lies wholly within the
// screen's available area, otherwise moved just enough to fit. A frame larger than the area
// keeps its top-left corner on the screen, so that the title bar and the menu stay in reach.
QPoint FitOnScreen(const QRect& frame, const QRect& screen);

enum class Placement {
  Beside,  // next to the main window, top edges level: to its right, else to its left
  Centred, // centred on the main window
};

// The top-left corner for the frame (of `size`) of a window opened from the main window,
// whose frame is `owner`: beside it where the screen has room there, otherwise centred on it;
// in either case moved, as FitOnScreen does, to lie wholly on the screen.
QPoint PlaceNear(const QRect& owner, const QSize& size, const QRect& screen, Placement placement);

} // namespace lerno
