#include "app/ScreenFit.h"

#include <algorithm>

namespace lerno {

namespace {

// One axis: the start of a span of the given length, moved into [low, low + room).
int fitSpan(int start, int length, int low, int room) {
  return std::max(low, std::min(start, low + room - length));
}

} // namespace

QPoint FitOnScreen(const QRect& frame, const QRect& screen) {
  return {fitSpan(frame.x(), frame.width(), screen.x(), screen.width()),
          fitSpan(frame.y(), frame.height(), screen.y(), screen.height())};
}

} // namespace lerno
