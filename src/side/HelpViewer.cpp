/*
 * A window owned by the main window shows the help page in a text browser, below a notice.
 * OpenHelpPage asks the system to open help.htm from the working folder. Only its failure callback
 * warns of a missing file or fills and shows this viewer.
 */
#include "side/HelpViewer.h"

#include "app/KeepOnScreen.h"
#include "platform/Dialogs.h"
#include "side/DocumentOpener.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace lerno {

HelpViewer::HelpViewer(QWidget* mainWindow) : QWidget(mainWindow, Qt::Window) {
  setObjectName(QStringLiteral("HelpViewer"));
  setWindowTitle(QStringLiteral("Lerno Morse Help"));
  setAccessibleName(windowTitle());
  resize(720, 560);
  auto* layout = new QVBoxLayout(this);
  // The notice is always shown, since the viewer opens only after the system could not open the
  // page.
  notice_ = new QLabel(
      QStringLiteral("No program on this desktop could open the help page, so it is shown here."), this);
  notice_->setObjectName(QStringLiteral("HelpNotice"));
  notice_->setWordWrap(true);
  layout->addWidget(notice_);
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("HelpPage"));
  browser_->setAccessibleName(QStringLiteral("Help page"));
  browser_->setOpenExternalLinks(true);
  layout->addWidget(browser_, 1);
}

void HelpViewer::load(const QString& page) {
  // Setting the source reads the page from disk again.
  browser_->setSource(QUrl::fromLocalFile(page));
}

// Esc closes the viewer, as it closes the program's other side windows.
void HelpViewer::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void OpenHelpPage(QWidget* mainWindow) {
  const QString page = QDir::current().absoluteFilePath(QStringLiteral("help.htm"));
  // The callback may run later from the event loop, so it checks that the main window still
  // exists.
  OpenDocument(QUrl::fromLocalFile(page), [page, main = QPointer<QWidget>(mainWindow)] {
    if (!main)
      return;
    if (!QFileInfo(page).isFile()) {
      dialogs().warning(
          QStringLiteral("The help page \"%1\" is missing.").arg(QDir::toNativeSeparators(page)));
      return;
    }
    // Found by object name, so one viewer per main window is reused.
    auto* viewer = main->findChild<HelpViewer*>(QStringLiteral("HelpViewer"));
    if (!viewer)
      viewer = new HelpViewer(main);
    viewer->load(page);
    ShowNearMainWindow(viewer);
  });
}

} // namespace lerno
