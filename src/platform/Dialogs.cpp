#include "platform/Dialogs.h"

#include "platform/Errors.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QPointer>

namespace lerno {
namespace {
QPointer<QWidget> parentWidget;

// A box belongs to the window the learner is working in (a practice window, say), so that
// closing it gives the keys back there; the main window when none of ours is active.
QWidget* owner() {
  if (QWidget* active = QApplication::activeWindow(); active && active->isVisible())
    return active;
  return parentWidget;
}

class RealDialogs : public Dialogs {
public:
  void error(const QString& text) override { QMessageBox::critical(owner(), QString(), text); }
  void warning(const QString& text) override { QMessageBox::warning(owner(), QString(), text); }
  void information(const QString& text) override {
    QMessageBox::information(owner(), QString(), text);
  }
  bool confirm(const QString& caption, const QString& text) override {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::No | QMessageBox::Ok,
                    owner());
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
  }
  std::optional<QString> openFileName() override {
    const QString name = QFileDialog::getOpenFileName(owner());
    if (name.isEmpty())
      return std::nullopt;
    return name;
  }
  std::optional<QFont> chooseFont(const QFont& current) override {
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, current, owner());
    if (!ok)
      return std::nullopt;
    return font;
  }
};

RealDialogs realDialogs;
Dialogs* current = &realDialogs;

void showErrorBox(const QString& message) { dialogs().error(message); }
} // namespace

Dialogs& dialogs() { return *current; }
void setDialogs(Dialogs* replacement) { current = replacement ? replacement : &realDialogs; }
void setDialogParent(QWidget* parent) { parentWidget = parent; }
void routeErrorsToDialogs() { setErrorSink(showErrorBox); }

} // namespace lerno
