#include "app/KeyboardAccess.h"

#include "app/TesterNew.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <vector>

namespace lerno {

namespace {

// Shortcuts use only keys the drill never judges: function keys, Ctrl combinations and Esc.
// Buttons that share a key take turns: the first one shown and enabled is pressed.
struct ButtonKey {
  QPushButton* TfrmTester::*button;
  const char* keys; // the first is shown in the tooltip
  const char* does;
  bool (*when)(const TfrmTester&) = nullptr; // the key presses the button only then; always if none
};

// A stray F5 must not end a text run with a drill, nor a stray Esc empty the box.
bool textRunning(const TfrmTester& w) { return w.Sending; }
bool noTextRunning(const TfrmTester& w) { return !w.Sending; }

const ButtonKey buttonKeys[] = {
    {&TfrmTester::LernoButton, "F5", "Start a drill", noTextRunning},
    {&TfrmTester::LernoSendButton, "F5", "Start sending the drill's characters"},
    {&TfrmTester::LernoStopButton, "Shift+F5", "Stop the drill and show your rating"},
    {&TfrmTester::btnSendText, "Ctrl+Return; Ctrl+Enter", "Send the text in the box"},
    {&TfrmTester::btnPause, "Ctrl+P", "Pause or resume the text being sent"},
    {&TfrmTester::btnAbort_Show, "Esc", "Stop sending and show the text sent so far", textRunning},
    {&TfrmTester::btnLoadFile, "Ctrl+O", "Load a text file into the box"},
    {&TfrmTester::btnLoadText, "Ctrl+L", "Load the practice text with the number given"},
    {&TfrmTester::Button3, "Ctrl+G", "Make random groups of the characters entered"},
};

// The menus' access keys: each caption with "&" before its key (Alt+A opens "Advanced").
// Screen readers and the menus leave the "&" out, so the captions stay as they are.
std::vector<std::pair<QAction*, const char*>> menuAccessKeys(const TfrmTester& w) {
  return {{w.MenuItem1->menuAction(), "&Advanced"}, {w.MenuItem3, "&Save Environment"},
          {w.MenuItem5, "&Load Environment"},       {w.MenuItem6, "&Fast Mode"},
          {w.MenuItem7, "Sl&ow Mode"},               {w.MenuItem8, "Toggle &Progress"},
          {w.MenuItem9, "&Random Chars"},            {w.MenuItem10, "&Dits"},
          {w.MenuItem11, "Toggle &Tone"},            {w.MenuItem12, "Toggle &Uppercase"},
          {w.MenuItem15, "Toggle Show T&ime"},       {w.MenuItem2, "&Notepad"},
          {w.MenuItem4->menuAction(), "&Help"},      {w.MenuItem13, "Help &File"},
          {w.MenuItem14, "&About"}};
}

// A frame drawn over a control while it has the keyboard focus, for the controls whose style
// shows no focus of its own (the speed and pitch bars).
class FocusMark : public QWidget {
public:
  explicit FocusMark(QWidget* control) : QWidget(control) {
    setObjectName(QStringLiteral("FocusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    control->installEventFilter(this);
  }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* control = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut || event->type() == QEvent::Resize) {
      setGeometry(control->rect());
      setVisible(control->hasFocus());
      raise();
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
    painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
};

bool pressesAButton(int key) {
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Select;
}

} // namespace

KeyboardAccess::KeyboardAccess(TfrmTester& window) : QObject(&window), window_(window) {
  setObjectName(QStringLiteral("KeyboardAccess"));
  addShortcuts();
  for (const auto& [item, caption] : menuAccessKeys(window_))
    if (QString::fromLatin1(caption).remove(u'&') == item->text()) // only ever marks a key
      item->setText(QString::fromLatin1(caption));
  setTabOrder();
  for (QAbstractButton* button : window_.findChildren<QAbstractButton*>())
    if (button->window() == &window_) // not the buttons of a side window
      button->installEventFilter(this);
  connect(window_.LernoSendButton, &QPushButton::clicked, this, [this] { releaseFocusDuringDrill(); });
  // The count is typed next: it may be typed at once.
  connect(window_.LernoButton, &QPushButton::clicked, this, [this] {
    if (window_.StartNumEdit->isVisible()) {
      window_.StartNumEdit->setFocus(Qt::ShortcutFocusReason);
      window_.StartNumEdit->selectAll();
    }
  });
}

void KeyboardAccess::addShortcuts() {
  using KeyedButton = std::pair<QPushButton*, bool (*)(const TfrmTester&)>;
  std::vector<std::pair<QString, std::vector<KeyedButton>>> byKeys;
  for (const ButtonKey& row : buttonKeys) {
    QPushButton* button = window_.*row.button;
    const QString keys = QString::fromLatin1(row.keys);
    const QKeySequence shown = QKeySequence::listFromString(keys).constFirst();
    button->setToolTip(QStringLiteral("%1 (%2)").arg(QString::fromLatin1(row.does), shown.toString(QKeySequence::NativeText)));
    auto it = std::find_if(byKeys.begin(), byKeys.end(), [&](const auto& entry) { return entry.first == keys; });
    if (it == byKeys.end())
      byKeys.push_back({keys, {{button, row.when}}});
    else
      it->second.push_back({button, row.when});
  }
  for (const auto& [keys, buttons] : byKeys) {
    auto* shortcut = new QShortcut(&window_);
    shortcut->setKeys(QKeySequence::listFromString(keys));
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, [this, buttons = buttons] {
      for (const auto& [button, when] : buttons)
        if (button->isVisible() && button->isEnabled() && (!when || when(window_))) {
          button->click();
          return;
        }
    });
  }
}

void KeyboardAccess::setTabOrder() {
  TfrmTester& w = window_;
  // Text boxes pass Tab on instead of taking it as text; the speed bars take the focus.
  for (QPlainTextEdit* box : {w.Memo1, w.Memo2})
    box->setTabChangesFocus(true);
  for (QScrollBar* bar : {w.CSpeedScrollbar, w.SpeedScrollBar, w.FreqScrollbar}) {
    bar->setFocusPolicy(Qt::TabFocus);
    new FocusMark(bar);
  }
  // The read-only boxes repeat their bars' values, which the bars themselves tell.
  for (QLineEdit* box : {w.CSpeedEdit, w.SpeedEdit, w.FreqEdit})
    box->setFocusPolicy(Qt::ClickFocus);

  // Row by row: the text sources and the sender, the view and tone settings, the text, the
  // drill, random groups, then the speeds.
  const std::vector<QWidget*> order = {
      w.btnLoadFile, w.btnLoadText, w.edTextNumber, w.btnSendText, w.btnPause, w.btnAbort_Show, w.btnFont,
      w.cbQuickscreen, w.cbShowText, w.CheckBox3, w.SpinEdit3, w.SpinEdit2, w.Memo1, w.Memo2,
      w.LernoButton, w.StartNumEdit, w.LernoSendButton, w.LernoStopButton, w.rgLernoMethodItems->button(0),
      w.rgLernoMethodItems->button(1), w.Edit3, w.Button3, w.edit2, w.CSpeedScrollbar, w.btnSynchonise,
      w.SpeedScrollBar, w.FreqScrollbar};
  for (std::size_t i = 1; i < order.size(); ++i)
    QWidget::setTabOrder(order[i - 1], order[i]);
}

bool KeyboardAccess::drillSending() const { return window_.DrillActive && window_.DrillSending; }

void KeyboardAccess::releaseFocusDuringDrill() {
  if (!drillSending())
    return;
  if (QWidget* focus = window_.focusWidget())
    focus->clearFocus();
}

bool KeyboardAccess::eventFilter(QObject* watched, QEvent* event) {
  // Only buttons are watched. The window has judged the key already; here it is kept from
  // pressing the button, as it would when a button "Start Sending" handed the focus on.
  if (drillSending()) {
    if (event->type() == QEvent::FocusIn) {
      static_cast<QWidget*>(watched)->clearFocus();
    } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
      if (pressesAButton(static_cast<QKeyEvent*>(event)->key()))
        return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

} // namespace lerno
