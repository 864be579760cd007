/*
 * Shows a dialog with two key-capture buttons each for the straight key and the two paddles,
 * filled from the current bindings. Each button records the next key pressed while it is checked.
 * On OK the dialog reads every button back into a copy of the bindings and passes it to chosen
 * before accepting. Restore Defaults passes default bindings instead and closes as rejected.
 */
#include "sending/SendingKeysDialog.h"

#include "platform/Errors.h"
#include "sending/KeyingArea.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <vector>

namespace lerno {

namespace {

// A button that takes the next key pressed as its key: Backspace clears it, Esc leaves it.
class KeyCaptureButton final : public QPushButton {
public:
  // A click checks the button and shows the prompt; the toggled connection updates the caption
  // whenever capture starts or ends.
  KeyCaptureButton(const QString& key, const QString& accessibleName) : keyName_(key) {
    setAccessibleName(accessibleName);
    setCheckable(true);
    show(false);
    connect(this, &QPushButton::toggled, this, [this](bool on) { show(on); });
  }
  QString keyName() const { return keyName_; }

protected:
  void keyPressEvent(QKeyEvent* event) override {
    // Auto-repeats, and keys pressed while not capturing, go to the button as usual, so a held key
    // is captured only once.
    if (!isChecked() || event->isAutoRepeat())
      return QPushButton::keyPressEvent(event);
    if (event->key() == Qt::Key_Backspace)
      keyName_.clear();
    else if (event->key() != Qt::Key_Escape)
      keyName_ = KeyName(StrokeOf(*event));
    // Unchecking ends the capture and, through toggled, shows the new name or "(none)"; Escape
    // reaches here too and leaves the name as it was.
    setChecked(false);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (!isChecked())
      QPushButton::keyReleaseEvent(event);
  }

private:
  void show(bool capturing) {
    setText(capturing            ? QStringLiteral("Press a key…")
            : keyName_.isEmpty() ? QStringLiteral("(none)")
                                 : keyName_);
  }
  QString keyName_;
};

} // namespace

SendingKeysDialog::SendingKeysDialog(const KeyBindings& keys, QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("SendingKeysDialog"));
  setWindowTitle(QStringLiteral("Sending Keys"));
  auto* page = new QVBoxLayout(this);
  page->addWidget(
      new QLabel(QStringLiteral("Click a button, then press the key it should be. Backspace clears it.")));
  auto* rows = new QFormLayout;
  struct Row {
    const char* caption;
    QStringList KeyBindings::*field;
  };
  static constexpr Row Rows[] = {{"Straight key", &KeyBindings::straight},
                                 {"Dit paddle", &KeyBindings::dit},
                                 {"Dah paddle", &KeyBindings::dah}};
  // Each bindings field is paired with its buttons, so the OK handler can write back through the
  // member pointer.
  std::vector<std::pair<QStringList KeyBindings::*, std::array<KeyCaptureButton*, 2>>> buttons;
  for (const Row& row : Rows) {
    const QStringList& bound = keys.*row.field;
    auto* pair = new QHBoxLayout;
    std::array<KeyCaptureButton*, 2> both{};
    for (std::size_t i = 0; i < both.size(); ++i) {
      const QString caption = QLatin1String(row.caption);
      const QString number = QString::number(i + 1);
      // QStringList::value gives an empty string past the end, so a role with fewer than two keys
      // shows "(none)".
      both[i] = new KeyCaptureButton(bound.value(static_cast<qsizetype>(i)), caption + QLatin1Char(' ') + number);
      // This gives object names such as "DitPaddle2", without spaces.
      both[i]->setObjectName(caption.simplified().remove(QLatin1Char(' ')) + number);
      pair->addWidget(both[i]);
    }
    rows->addRow(QLatin1String(row.caption) + QLatin1Char(':'), pair);
    buttons.emplace_back(row.field, both);
  }
  page->addLayout(rows);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel |
                                   QDialogButtonBox::RestoreDefaults);
  page->addWidget(box);
  connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The handler captures copies of the starting bindings and of the button pointers; the layouts
  // reparent the buttons to the dialog.
  connect(box, &QDialogButtonBox::accepted, this, [this, keys, buttons] {
    guarded([&] {
      KeyBindings picked = keys;
      for (const auto& [field, both] : buttons) {
        // Empty buttons are skipped and a key named twice is kept once, so two buttons on the same
        // key give one binding.
        QStringList names;
        for (const KeyCaptureButton* button : both)
          if (!button->keyName().isEmpty() && !names.contains(button->keyName()))
            names << button->keyName();
        if (!names.isEmpty()) // a role without a key could not be keyed at all
          picked.*field = names;
      }
      if (chosen)
        chosen(picked);
      accept();
    });
  });
  connect(box->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this, [this] {
    guarded([&] {
      if (chosen)
        chosen(KeyBindings{});
      // This closes with a rejection even though the defaults were passed out through chosen.
      reject();
    });
  });
}

} // namespace lerno
