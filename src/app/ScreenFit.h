#pragma once
// Where a window goes so that it lies wholly on its screen.
#include <QPoint>
#include <QRect>

namespace lerno {

// The top-left corner for a window's frame: its own when the frame lies wholly within the
// screen's available area, otherwise moved just enough to fit. A frame larger than the area
// keeps its top-left corner on the screen, so that the title bar and the menu stay in reach.
QPoint FitOnScreen(const QRect& frame, const QRect& screen);

} // namespace lerno
