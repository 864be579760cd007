#pragma once
// A menu line that opens a practice window: made when first opened, kept afterwards, a child
// of the main window (so the window set closes it before the sound engine goes).
#include "platform/ScreenFit.h"

#include <QString>
#include <functional>

class QAction;
class QMenu;
class QWidget;

namespace lerno {

class PracticeHost;

// Adds `caption` (object name `objectName`) to `menu`; triggered, it shows the window `make`
// made the first time, placed as `placement` says. `make` parents it to host.mainWindow().
QAction* AddPracticeWindow(PracticeHost& host, QMenu& menu, const QString& caption, const char* objectName,
                           std::function<QWidget*()> make, Placement placement = Placement::Beside);
// The same for an action placed elsewhere; `beforeShow`, when given, brings the window up to
// date each time the action shows it, open already or not.
void OpenPracticeWindowOn(PracticeHost& host, QAction& action, std::function<QWidget*()> make,
                          Placement placement = Placement::Beside,
                          std::function<void(QWidget&)> beforeShow = {});

} // namespace lerno
