#include "platform/ScreenFit.h"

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

QPoint PlaceNear(const QRect& owner, const QSize& size, const QRect& screen, Placement placement) {
  constexpr int gap = 8; // pixels between the two frames
  if (placement == Placement::Beside) {
    for (const int left : {owner.right() + 1 + gap, owner.left() - gap - size.width()}) {
      const QRect beside(QPoint(left, owner.top()), size);
      if (beside.left() >= screen.left() && beside.right() <= screen.right())
        return FitOnScreen(beside, screen);
    }
  }
  const QRect centred(owner.center() - QPoint(size.width() / 2, size.height() / 2), size);
  return FitOnScreen(centred, screen);
}

} // namespace lerno
