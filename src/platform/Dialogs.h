#pragma once
// Every modal question and message box the program raises goes through here, so that
// tests can answer and record them instead of a person.
#include <QFont>
#include <QString>
#include <optional>

class QWidget;

namespace lerno {

class Dialogs {
public:
  virtual ~Dialogs() = default;
  virtual void error(const QString& text) = 0;       // the guard's error box
  virtual void warning(const QString& text) = 0;     // a warning box with OK
  virtual void information(const QString& text) = 0; // an information box with OK
  // A question with the buttons No and OK, OK the default; true for OK.
  virtual bool confirm(const QString& caption, const QString& text) = 0;
  // The file-open dialog; nothing when cancelled.
  virtual std::optional<QString> openFileName() = 0;
  // The font dialog, loaded with `current`; nothing when cancelled.
  virtual std::optional<QFont> chooseFont(const QFont& current) = 0;
};

// The dialogs in use: real boxes unless a test installed others.
Dialogs& dialogs();
// Installs replacement dialogs (nullptr restores the real ones); the caller keeps ownership.
void setDialogs(Dialogs* replacement);
// The window that real boxes are centred on.
void setDialogParent(QWidget* parent);

// Sends the guard's messages to dialogs().error.
void routeErrorsToDialogs();

} // namespace lerno
