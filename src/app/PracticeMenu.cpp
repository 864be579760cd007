/*
 * Finds or makes the "Practice" menu by its object name, so every practice window that asks gets
 * the same menu.
 */
#include "app/PracticeMenu.h"

#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace lerno {

QMenu& PracticeMenu(QMainWindow& window) {
  QMenuBar* bar = window.menuBar();
  if (auto* existing = bar->findChild<QMenu*>(QStringLiteral("PracticeMenu")))
    return *existing;
  auto* menu = new QMenu(QStringLiteral("&Practice"), bar);
  menu->setObjectName(QStringLiteral("PracticeMenu"));
  // Before "Help" (the bar's last menu) when there is one.
  QAction* before = nullptr;
  for (QAction* action : bar->actions())
    if (action->menu() && action->menu()->objectName() == QStringLiteral("MenuItem4"))
      before = action;
  // With no Help menu found, before stays null and the menu goes at the bar's end.
  bar->insertMenu(before, menu);
  return *menu;
}

} // namespace lerno
