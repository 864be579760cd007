#pragma once
// The help page shown inside the program, for a desktop where no program can open it.
#include <QWidget>

class QLabel;
class QTextBrowser;

namespace lerno {

class HelpViewer : public QWidget {
  Q_OBJECT
public:
  explicit HelpViewer(QWidget* mainWindow);

  // Loads the page, as it is on disk, into the viewer.
  void load(const QString& page);

  QLabel* notice() const { return notice_; }
  QTextBrowser* browser() const { return browser_; }

protected:
  void keyPressEvent(QKeyEvent* event) override;

private:
  QLabel* notice_;
  QTextBrowser* browser_;
};

// "Help File": asks the system to open the help page in the working folder; when no program
// can, says so and shows the page in the program's own viewer.
void OpenHelpPage(QWidget* mainWindow);

} // namespace lerno
