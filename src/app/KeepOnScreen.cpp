#include "app/KeepOnScreen.h"

#include "app/ScreenFit.h"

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

} // namespace lerno
