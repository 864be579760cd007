#include "app/KeepOnScreen.h"

#include "app/TesterNew.h"
#include "app/WindowSet.h"

#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace lerno {

namespace {

// The frame's extra size around the client area; zero where no frame is known.
QSize frameExtra(const QWidget* window) {
  for (const QWidget* w = window; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr) {
    const QSize extra = w->frameGeometry().size() - w->geometry().size();
    if (w->isVisible() && !extra.isNull())
      return extra;
  }
  return {0, 0};
}

} // namespace

void KeepOnScreen(QWidget* window) {
  window = window->window();
  const QRect frame(window->pos(), window->size() + frameExtra(window));
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (!screen)
    screen = window->screen();
  if (!screen)
    return;
  const QPoint corner = FitOnScreen(frame, screen->availableGeometry());
  if (corner != frame.topLeft())
    window->move(corner);
}

namespace {

// Places `window` by `where`, given the main window's frame, the window's own frame size and
// the main window's screen.
template <class Where> void placeNearMainWindow(QWidget* window, const Where& where) {
  window = window->window();
  const QWidget* main = frmTester;
  if (!main || main == window) {
    KeepOnScreen(window);
    return;
  }
  // Only the family: sizes and weights a window gives its own controls stay theirs.
  window->setFont(QFont(main->font().family()));
  // Its size as showing it will make it, so that it is placed by that size.
  if (!window->testAttribute(Qt::WA_Resized))
    window->adjustSize();
  const QScreen* screen = main->screen();
  if (!screen)
    return;
  // A window not shown yet has no frame: the main window's stands in for it.
  const QSize extra = window->isVisible() ? frameExtra(window) : frameExtra(main);
  // A window larger than the screen is made to fit it; its tables scroll.
  const QSize room = screen->availableGeometry().size() - extra;
  if (window->width() > room.width() || window->height() > room.height())
    window->resize(window->size().boundedTo(room));
  window->move(where(main->frameGeometry(), window->size() + extra, screen->availableGeometry()));
}

} // namespace

void PlaceNearMainWindow(QWidget* window, Placement placement) {
  placeNearMainWindow(window, [placement](const QRect& owner, const QSize& size, const QRect& screen) {
    return PlaceNear(owner, size, screen, placement);
  });
}

void PlaceNearMainWindow(QWidget* window, QPoint offset) {
  placeNearMainWindow(window, [offset](const QRect& owner, const QSize& size, const QRect& screen) {
    return FitOnScreen(QRect(owner.topLeft() + offset, size), screen);
  });
}

void ShowNearMainWindow(QWidget* window, Placement placement) {
  if (!window->isVisible())
    PlaceNearMainWindow(window, placement);
  window->show();
  window->raise();
  window->activateWindow();
}

} // namespace lerno
