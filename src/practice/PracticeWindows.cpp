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
  QObject::connect(action, &QAction::triggered, &menu,
                   [&host, make = std::move(make), placement, window = QPointer<QWidget>()]() mutable {
                     guarded([&] {
                       if (!window)
                         window = make();
                       host.showWindow(*window, placement);
                     });
                   });
  return action;
}

} // namespace lerno
