// Lerno Morse: a trainer for receiving Morse code by ear.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "export/ExportCommand.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[]) {
  // Text to audio file: no window, no display.
  if (lerno::IsExportCommand(argc, argv))
    return lerno::RunExportCommand(argc, argv);
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lerno Morse"));
  lerno::routeErrorsToDialogs();
  CreateWindowSet();
  // Centred on the screen when first shown.
  const QRect screen = frmTester->screen()->availableGeometry();
  frmTester->move(screen.center() - frmTester->rect().center());
  frmTester->show();
  const int result = QApplication::exec();
  DestroyWindowSet();
  return result;
}
