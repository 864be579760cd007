#pragma once
// Working the main window from the keyboard alone: access keys in the menus, shortcuts on the
// buttons of the drill and the text sender (shown in their tooltips), a tab order that follows
// the window's areas, and a drill whose answer keys never press a button.
#include <QObject>

class TfrmTester;

namespace lerno {

class KeyboardAccess : public QObject {
  Q_OBJECT
public:
  // Wires the window; call once its controls exist. The window owns the result.
  explicit KeyboardAccess(TfrmTester& window);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void addShortcuts();
  void setTabOrder();
  // While the drill sends, every key is an answer: no control keeps the focus, so keys reach
  // the window itself.
  void releaseFocusDuringDrill();
  bool drillSending() const;

  TfrmTester& window_;
};

} // namespace lerno
