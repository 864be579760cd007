/*
 * Gives Qt's accessibility a factory that replaces the default interfaces of labels and
 * non-editable drop-down lists, so that a screen reader hears each control's caption as its name
 * and its shown text or chosen item besides. InstallAccessibleValues registers namedControls once;
 * Qt then asks it about each object, and a null answer leaves the object to Qt's own interface.
 * Announce writes into the accessible description these interfaces report, then sends the change
 * event through a sink that tests can replace.
 */
#include "platform/Accessibility.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QLabel>
#include <QTextDocumentFragment>

namespace lerno {

namespace {

// Rich text such as "<b>12</b>" would otherwise be read out with its tags; text that
// Qt::mightBeRichText rejects passes through unchanged.
QString plainText(const QLabel& label) {
  const QString text = label.text();
  return Qt::mightBeRichText(text) ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

class AccessibleLabel final : public QAccessibleWidget {
public:
  // A label showing a pixmap reports the Graphic role, and one showing text reports StaticText.
  explicit AccessibleLabel(QLabel* label)
      : QAccessibleWidget(label, label->pixmap().isNull() ? QAccessible::StaticText : QAccessible::Graphic) {}

  QString text(QAccessible::Text t) const override {
    const QLabel& label = *static_cast<const QLabel*>(widget());
    const bool named = !label.accessibleName().isEmpty();
    // Every '&' is removed, so the caption "&Mode:" is read as "Mode:".
    if (t == QAccessible::Name && !named)
      return plainText(label).remove(QLatin1Char('&')); // a caption's shortcut mark is not said
    // A named label with no description of its own reports its shown text here; once Announce sets
    // a description on it, the base class reports that instead.
    if (t == QAccessible::Description && named && label.accessibleDescription().isEmpty())
      return plainText(label);
    return QAccessibleWidget::text(t);
  }

  // A caption names the control it is the buddy of.
  QList<std::pair<QAccessibleInterface*, QAccessible::Relation>>
  relations(QAccessible::Relation match) const override {
    auto found = QAccessibleWidget::relations(match);
    const QWidget* buddy = static_cast<const QLabel*>(widget())->buddy();
    // match is a flag set, so a query for several relations at once still finds the buddy.
    if ((match & QAccessible::Labelled) && buddy)
      found.append({QAccessible::queryAccessibleInterface(const_cast<QWidget*>(buddy)), QAccessible::Labelled});
    return found;
  }
};

class AccessibleComboBox final : public QAccessibleWidget {
public:
  explicit AccessibleComboBox(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QComboBox& box() const { return *static_cast<QComboBox*>(widget()); }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value)
      return box().currentText();
    QString own = QAccessibleWidget::text(t); // the accessible name, else the label's caption
    if (t != QAccessible::Name)
      return own;
    // The caption "Mode:" gives the name "Mode".
    if (own.endsWith(QLatin1Char(':')))
      own.chop(1);
    return own.isEmpty() ? box().currentText() : own;
  }
  // The list it opens, as Qt shows it.
  int childCount() const override { return 1; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(box().view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == box().view() ? 0 : -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction(), setFocusAction()}; }
  void doAction(const QString& action) override {
    // Both actions toggle the popup, judged by whether its view is visible.
    if (action == showMenuAction() || action == pressAction())
      box().view()->isVisible() ? box().hidePopup() : box().showPopup();
    else
      QAccessibleWidget::doAction(action);
  }
};

AccessibleEventSink eventSink = nullptr;

// Qt passes each object's class name, and qobject_cast confirms the type; an editable combo box,
// which takes typed text, stays with Qt's interface.
QAccessibleInterface* namedControls(const QString& className, QObject* object) {
  if (className == QLatin1String("QLabel"))
    if (auto* label = qobject_cast<QLabel*>(object))
      return new AccessibleLabel(label);
  if (className == QLatin1String("QComboBox"))
    if (auto* box = qobject_cast<QComboBox*>(object); box && !box->isEditable())
      return new AccessibleComboBox(box);
  return nullptr;
}

} // namespace

void InstallAccessibleValues() {
  // The static initializer runs the installation at most once, however often this is called.
  static const bool installed = [] {
    QAccessible::installFactory(namedControls);
    return true;
  }();
  (void)installed;
}

void setAccessibleEventSink(AccessibleEventSink sink) {
  eventSink = sink;
}

void Announce(QWidget& window, const QString& text) {
  QWidget* focus = window.focusWidget();
  // A focused widget outside this window is not used; the window itself takes the text then.
  QWidget& target = focus && window.isAncestorOf(focus) ? *focus : window;
  target.setAccessibleDescription(text);
  // Sent even when the text is the same as before: the same result again is said again.
  QAccessibleEvent changed(&target, QAccessible::DescriptionChanged);
  (eventSink ? eventSink : &QAccessible::updateAccessibility)(&changed);
}

} // namespace lerno
