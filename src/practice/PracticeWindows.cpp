/*
 * Makes menu actions that build a practice window on first trigger and reuse it afterwards. Each
 * trigger shows the window through the host.
 */
#include "practice/PracticeWindows.h"

#include "platform/Errors.h"
#include "practice/PracticeHost.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWidget>

namespace lerno {

QAction* AddPracticeWindow(PracticeHost& host, QMenu& menu, const QString& caption, const char* objectName,
                           std::function<QWidget*()> make, Placement placement) {
  QAction* action = menu.addAction(caption);
  action->setObjectName(QLatin1String(objectName));
  OpenPracticeWindowOn(host, *action, std::move(make), placement);
  return action;
}

void OpenPracticeWindowOn(PracticeHost& host, QAction& action, std::function<QWidget*()> make, Placement placement,
                          std::function<void(QWidget&)> beforeShow) {
  // The action is the context, so the connection goes when the action does; host is held by
  // reference and must outlive it.
  QObject::connect(&action, &QAction::triggered, &action,
                   [&host, make = std::move(make), placement, beforeShow = std::move(beforeShow),
                    window = QPointer<QWidget>()]() mutable {
                     guarded([&] {
                       // The QPointer turns null if the window is destroyed, so the next trigger
                       // calls make() again rather than using a freed widget.
                       if (!window)
                         window = make();
                       if (beforeShow)
                         beforeShow(*window);
                       host.showWindow(*window, placement);
                     });
                   });
}

} // namespace lerno
