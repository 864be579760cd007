/*
 * Builds the trainer's main window in code at fixed designed places, then its menus, then the
 * links from each control's signal to its handler. Controls carry their design names as object
 * names, and other code finds them by those names: the practice menu looks for "MenuItem4", the
 * status text for "StatusText". An application-wide event filter gives the window the first look
 * at each single typed character, which goes to FormKeyPress. Every handler runs inside guarded,
 * so an error shows a message and the program goes on. Closing only sets flags that end a text
 * run.
 */
#include "app/TesterNew.h"

#include "app/ClickableImage.h"
#include "app/KeyboardAccess.h"
#include "drill/ProgressChart.h"
#include "platform/Errors.h"
#include "side/TextBox.h"
#include "timing/SynchroniseButton.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

using lerno::guarded;

namespace {

// Gives a control its design name, its designed place and the name a screen reader says.
template <class W>
W* place(W* widget, const char* objectName, int left, int top, int width, int height,
         const QString& accessibleName) {
  // Geometry is absolute within the parent; no layout moves these controls later.
  widget->setObjectName(QLatin1String(objectName));
  widget->setGeometry(left, top, width, height);
  // An empty name, as buttons and check boxes pass, leaves the screen reader to follow the
  // caption.
  widget->setAccessibleName(accessibleName);
  return widget;
}

QLabel* label(QWidget* parent, const char* objectName, const QString& caption, int left, int top) {
  auto* l = new QLabel(caption, parent);
  l->setObjectName(QLatin1String(objectName));
  l->move(left, top);
  // Labels get no designed size: each is sized to its caption in the window's font.
  l->adjustSize();
  return l;
}

QPushButton* button(QWidget* parent, const char* objectName, const QString& caption, int left,
                    int top, int width, int height) {
  // A button's accessible name is its caption, which Qt follows as the caption changes.
  return place(new QPushButton(caption, parent), objectName, left, top, width, height, QString());
}

QCheckBox* checkBox(QWidget* parent, const char* objectName, const QString& caption, bool ticked,
                    int left, int top, int width, int height) {
  auto* box = place(new QCheckBox(caption, parent), objectName, left, top, width, height, QString());
  // Ticked before connectHandlers runs, so no toggled handler fires for the starting state.
  box->setChecked(ticked);
  return box;
}

QLineEdit* edit(QWidget* parent, const char* objectName, const QString& text, int left, int top,
                int width, int height, const QString& accessibleName) {
  auto* e = place(new QLineEdit(text, parent), objectName, left, top, width, height, accessibleName);
  return e;
}

QLineEdit* readOnlyNumber(QWidget* parent, const char* objectName, const QString& text, int left,
                          int top, int width, int height, const QString& accessibleName) {
  auto* e = edit(parent, objectName, text, left, top, width, height, accessibleName);
  // The learner reads these numbers but cannot type them; right alignment sets them against the
  // box's right edge.
  e->setReadOnly(true);
  e->setAlignment(Qt::AlignRight);
  return e;
}

QSpinBox* spin(QWidget* parent, const char* objectName, int minimum, int maximum, int value,
               int left, int top, int width, int height, const QString& accessibleName) {
  auto* s = place(new QSpinBox(parent), objectName, left, top, width, height, accessibleName);
  s->setRange(minimum, maximum);
  // Range first, then value, so a starting value is not clipped by the default range of 0 to 99;
  // set before any handler is linked.
  s->setValue(value);
  return s;
}

QScrollBar* bar(QWidget* parent, const char* objectName, int minimum, int maximum, int position,
                int left, int top, const QString& accessibleName) {
  // Every bar has the same designed size, 241 by 17.
  auto* b = place(new QScrollBar(Qt::Horizontal, parent), objectName, left, top, 241, 17,
                  accessibleName);
  b->setRange(minimum, maximum);
  b->setValue(position);
  // A page step of zero adds nothing; the arrows move the bar by 1.
  b->setPageStep(0);
  b->setSingleStep(1);
  return b;
}

QAction* menuItem(QMenu* menu, const char* objectName, const QString& caption) {
  // addAction makes the menu own the new action.
  auto* action = menu->addAction(caption);
  action->setObjectName(QLatin1String(objectName));
  return action;
}

// Shown in Memo2 in red, one entry per line.
const QStringList quickstartLines = {
    QStringLiteral("---Quickstart Instructions---"),
    QStringLiteral("Press <Start Lerno> button,"),
    QStringLiteral("Press <Start Sending> button,"),
    QStringLiteral("Type each character you hear,"),
    QStringLiteral("If it's unknown, wait.  You'll be shown."),
    QStringLiteral("Stop with <Stop Lerno> button"),
};

} // namespace

TfrmTester::TfrmTester(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("frmTester"));
  // LERNO_VERSION and LERNO_RELEASE_MONTH are build-time strings, as in VersionText.
  setWindowTitle(QStringLiteral("Lerno Morse, a Morse code trainer - version %1, %2")
                     .arg(QStringLiteral(LERNO_VERSION), QStringLiteral(LERNO_RELEASE_MONTH)));
  // Controls, then menus, then links: connectHandlers reads every pointer the first two set, and
  // ShowToggleStates in buildMenu runs before any link exists.
  buildLayout();
  buildMenu();
  connectHandlers();
  // The client area of the design: 786 x 582 below the menu bar, the status bar included.
  resize(DesignedClientWidth, menuBar()->sizeHint().height() + DesignedClientHeight);
  // Key preview: the window sees every typed character before the focused control does.
  qApp->installEventFilter(this);
  // Made last, once every control exists, as its header asks; held in keyboard_ and deleted first
  // in the destructor.
  keyboard_ = new lerno::KeyboardAccess(*this);
}

TfrmTester::~TfrmTester() {
  // The controls are destroyed after this body, when the state they would read is gone.
  delete keyboard_;
  // The filter sits on the application, which outlives the window, so it must be taken off before
  // the window is gone.
  qApp->removeEventFilter(this);
}

void TfrmTester::buildLayout() {
  // The layout is designed for a small dialog font of 11 pixels with Arial's widths.
  QFont designFont = font();
  // Liberation Sans is the fallback where Arial is missing; it has Arial's widths, so designed
  // places still fit.
  designFont.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
  designFont.setPixelSize(11);
  // Set on the window before any child exists, so every control inherits the 11-pixel font.
  setFont(designFont);

  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setMinimumSize(0, 0);
  setCentralWidget(client);

  // Top panel and its children; places are relative to the panel.
  Panel1 = new QFrame(client);
  Panel1->setObjectName(QStringLiteral("Panel1"));
  // Starts at the designed width; resizeEvent stretches it to the window's width.
  Panel1->setGeometry(0, 0, DesignedClientWidth, 65);
  Panel1->setFrameShape(QFrame::StyledPanel);
  btnLoadFile = button(Panel1, "btnLoadFile", QStringLiteral("Load any File"), 8, 8, 80, 25);
  btnLoadText = button(Panel1, "btnLoadText", QStringLiteral("Load practice Text"), 96, 8, 107, 25);
  Label1 = label(Panel1, "Label1", QStringLiteral("Practice Text Number (1-950)"), 12, 40);
  // The box's screen-reader name is its label's caption, read from the label just made.
  edTextNumber = edit(Panel1, "edTextNumber", QStringLiteral("1"), 168, 36, 35, 23, Label1->text());
  edTextNumber->setAlignment(Qt::AlignRight);
  // The buddy lets an access key in the label's caption put the focus in the box.
  Label1->setBuddy(edTextNumber);
  cbQuickscreen = checkBox(Panel1, "cbQuickscreen", QStringLiteral("Show Quickscreen"), true, 216, 8, 117, 19);
  cbShowText = checkBox(Panel1, "cbShowText", QStringLiteral("Show Text"), true, 216, 31, 74, 19);
  btnSendText = button(Panel1, "btnSendText", QStringLiteral("Send Text"), 352, 4, 75, 25);
  CheckBox3 = checkBox(Panel1, "CheckBox3", QStringLiteral("SquareWave"), false, 324, 38, 85, 19);
  SpinEdit3 = spin(Panel1, "SpinEdit3", 0, 3, 1, 423, 36, 50, 23, QStringLiteral("Harmonics"));
  Label17 = label(Panel1, "Label17", QStringLiteral("Harmonics"), 476, 40);
  Label17->setBuddy(SpinEdit3);
  SpinEdit2 = spin(Panel1, "SpinEdit2", 1, 50, 5, 554, 36, 50, 23, QStringLiteral("Rise/Fall time, msec"));
  Label16 = label(Panel1, "Label16", QStringLiteral("Rise/Fall time, msec"), 607, 40);
  Label16->setBuddy(SpinEdit2);
  // Placed with right edge at 783 of the 786 design width; resizeEvent keeps it 41 pixels from the
  // right.
  Image1 = place(new ClickableImage(QStringLiteral(":/app/emblem.svg"), Panel1), "Image1", 745, 1, 38, 63,
                 QStringLiteral("Exit"));
  Image1->setToolTip(QStringLiteral("Exit"));
  // These five are made and linked to handlers like the rest but start hidden.
  for (QWidget* w : {static_cast<QWidget*>(CheckBox3), static_cast<QWidget*>(SpinEdit3),
                     static_cast<QWidget*>(Label17), static_cast<QWidget*>(SpinEdit2),
                     static_cast<QWidget*>(Label16)})
    w->hide();

  // Top strip, on the window itself within the band of the top panel.
  btnPause = button(client, "btnPause", QStringLiteral("Pause"), 440, 4, 75, 25);
  // Children of the client area, not of Panel1: they keep their designed x when the panel widens,
  // and being made after Panel1 they are drawn above it.
  btnAbort_Show = button(client, "btnAbort_Show", QStringLiteral("Abort/Show Text"), 526, 4, 104, 25);
  btnFont = button(client, "btnFont", QStringLiteral("Font"), 641, 4, 75, 25);

  // Left and middle area.
  Memo1 = place(new QPlainTextEdit(client), "Memo1", 24, 72, 409, 169, QStringLiteral("Text"));
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Memo2 lies inside Memo1's lower right corner, x 221 to 433 and y 152 to 241, and being made
  // later is drawn over it.
  Memo2 = place(new QPlainTextEdit(client), "Memo2", 221, 152, 212, 89,
                QStringLiteral("Quickstart Instructions"));
  {
    QFont font = Memo2->font();
    // Its own 11-pixel size and red text set it apart from Memo1.
    font.setPixelSize(11);
    Memo2->setFont(font);
    QPalette palette = Memo2->palette();
    palette.setColor(QPalette::Text, Qt::red);
    Memo2->setPalette(palette);
    // Six lines joined with line feeds.
    Memo2->setPlainText(quickstartLines.join(QLatin1Char('\n')));
    // Without scroll bars the box shows only what fits its 212 by 89 pixels.
    Memo2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  LernoButton = button(client, "LernoButton", QStringLiteral("Start Lerno"), 24, 256, 88, 25);
  LernoSendButton = button(client, "LernoSendButton", QStringLiteral("Start Sending"), 24, 284, 88, 25);
  LernoStopButton = button(client, "LernoStopButton", QStringLiteral("Stop Lerno"), 24, 312, 88, 25);
  // Stop starts disabled.
  LernoStopButton->setEnabled(false);
  rgLernoMethod = place(new QGroupBox(QStringLiteral("Lerno Method:"), client), "rgLernoMethod", 29, 345,
                        131, 65, QStringLiteral("Lerno Method:"));
  {
    auto* layout = new QVBoxLayout(rgLernoMethod);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->setSpacing(0);
    rgLernoMethodItems = new QButtonGroup(rgLernoMethod);
    // Ids follow the captions: 0 Varden, 1 Koch, which MainWindowHost::methodName reads back.
    int id = 0;
    for (const QString& caption : {QStringLiteral("Varden Method"), QStringLiteral("Koch Method")}) {
      auto* item = new QRadioButton(caption, rgLernoMethod);
      item->setObjectName(QStringLiteral("rgLernoMethodItem%1").arg(id));
      item->setAccessibleName(caption);
      layout->addWidget(item);
      rgLernoMethodItems->addButton(item, id++);
    }
    // Varden is checked from the start, so LernoMethodIndex reads 0 before any click; idClicked
    // does not fire for this.
    rgLernoMethodItems->button(0)->setChecked(true);
  }
  Label12 = label(client, "Label12", QStringLiteral("Text as sent:"), 123, 251);
  // edit2 is left out of the one-line boxes below, so it can show line feeds that were sent.
  edit2 = edit(client, "edit2", QString(), 195, 248, 558, 23, Label12->text());
  Label12->setBuddy(edit2);
  StartNumLabel = label(client, "StartNumLabel", QStringLiteral("Characters to Start:"), 144, 270);
  StartNumEdit = edit(client, "StartNumEdit", QStringLiteral("1"), 248, 266, 80, 23, StartNumLabel->text());
  StartNumLabel->setBuddy(StartNumEdit);
  Label15 = label(client, "Label15", QStringLiteral("Enter Characters"), 158, 293);
  Edit3 = edit(client, "Edit3", QString(), 248, 293, 80, 23, Label15->text());
  Label15->setBuddy(Edit3);
  Button3 = button(client, "Button3", QStringLiteral("Generate String"), 144, 311, 104, 25);
  SpinEdit1 = spin(client, "SpinEdit1", 0, 10, 0, 182, 343, 48, 23, QStringLiteral("F compression"));
  Label14 = label(client, "Label14", QStringLiteral("F compression"), 243, 347);
  Label14->setBuddy(SpinEdit1);
  // Its screen-reader name is written out, since Label11 is only made after it.
  UsingEdit = edit(client, "UsingEdit", QStringLiteral("1"), 182, 375, 48, 23, QStringLiteral("Characters in use"));
  // The learner's one-line boxes; the progress line edit2 shows line feeds that were sent.
  for (QLineEdit* box : {edTextNumber, StartNumEdit, Edit3, UsingEdit})
    lerno::KeepOnOneLine(box);
  Label11 = label(client, "Label11", QStringLiteral("Characters in use"), 243, 379);
  Label11->setBuddy(UsingEdit);
  btnPlayNote = button(client, "btnPlayNote", QStringLiteral("Play Note"), 220, 408, 75, 25);
  // Made and linked like the other buttons, then hidden.
  btnPlayNote->hide();
  Memo3 = place(new QPlainTextEdit(client), "Memo3", 341, 284, 397, 122, QStringLiteral("Scratch list"));
  // Holds the placeholder text "Memo3" and starts hidden.
  Memo3->setPlainText(QStringLiteral("Memo3"));
  Memo3->hide();

  // Speed block.
  Label6 = label(client, "Label6", QStringLiteral("Overall Message Speed"), 533, 72);
  Label2 = label(client, "Label2", QStringLiteral("3"), 480, 72);
  Label3 = label(client, "Label3", QStringLiteral("20"), 680, 72);
  // Range 3 to 20 matches the end labels Label2 and Label3; the start value 12 matches CSpeedEdit.
  CSpeedScrollbar = bar(client, "CSpeedScrollbar", 3, 20, 12, 465, 92, Label6->text());
  CSpeedEdit = readOnlyNumber(client, "CSpeedEdit", QStringLiteral("12"), 714, 86, 39, 23,
                              QStringLiteral("Overall Message Speed value"));
  // No caption here: ShowSynchroniseButton gives the button its look for the false state.
  btnSynchonise = button(client, "btnSynchonise", QString(), 536, 112, 113, 28);
  lerno::ShowSynchroniseButton(*btnSynchonise, false);
  Label7 = label(client, "Label7", QStringLiteral("Character Send Speed"), 535, 150);
  Label4 = label(client, "Label4", QStringLiteral("12"), 480, 150);
  Label5 = label(client, "Label5", QStringLiteral("35"), 680, 150);
  // Range 12 to 35 matches Label4 and Label5; start 14 matches SpeedEdit.
  SpeedScrollBar = bar(client, "SpeedScrollBar", 12, 35, 14, 465, 172, Label7->text());
  SpeedEdit = readOnlyNumber(client, "SpeedEdit", QStringLiteral("14"), 719, 166, 34, 23,
                             QStringLiteral("Character Send Speed value"));
  Label8 = label(client, "Label8", QStringLiteral("Audio Frequency"), 547, 200);
  Label10 = label(client, "Label10", QStringLiteral("500"), 480, 200);
  Label9 = label(client, "Label9", QStringLiteral("1000"), 668, 200);
  // Range 500 to 1000 matches Label10 and Label9; start 800 matches FreqEdit.
  FreqScrollbar = bar(client, "FreqScrollbar", 500, 1000, 800, 465, 224, Label8->text());
  FreqEdit = readOnlyNumber(client, "FreqEdit", QStringLiteral("800"), 719, 218, 34, 23,
                            QStringLiteral("Audio Frequency value"));

  // Bottom: the chart panel, visible in the design.
  Panel2 = new QFrame(client);
  Panel2->setObjectName(QStringLiteral("Panel2"));
  Panel2->setGeometry(0, 434, 771, 119);
  Panel2->setFrameShape(QFrame::Box);
  {
    auto* layout = new QVBoxLayout(Panel2);
    layout->setContentsMargins(1, 1, 1, 1);
    // The layout makes the chart fill the panel, less a one-pixel margin.
    Chart1 = new ProgressChart(Panel2);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setAccessibleName(QStringLiteral("Progress chart"));
    layout->addWidget(Chart1);
  }

  // Made with the window as parent; addWidget moves it into the status bar with stretch 1, so it
  // takes the bar's width.
  auto* status = new QLabel(this);
  status->setObjectName(QStringLiteral("StatusText"));
  statusBar()->setObjectName(QStringLiteral("StatusBar1"));
  // No size grip, and a fixed height of 23 as in the design.
  statusBar()->setSizeGripEnabled(false);
  statusBar()->addWidget(status, 1);
  statusBar()->setFixedHeight(23);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  // Timer1 ticks each second and Timer2 each 100 ms; neither is started here.
  Timer1->setInterval(1000);
  Timer2 = new QTimer(this);
  Timer2->setObjectName(QStringLiteral("Timer2"));
  Timer2->setInterval(100);

}

void TfrmTester::buildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  MenuItem1 = bar->addMenu(QStringLiteral("Advanced"));
  MenuItem1->setObjectName(QStringLiteral("MenuItem1"));
  MenuItem3 = menuItem(MenuItem1, "MenuItem3", QStringLiteral("Save Environment"));
  MenuItem5 = menuItem(MenuItem1, "MenuItem5", QStringLiteral("Load Environment"));
  MenuItem6 = menuItem(MenuItem1, "MenuItem6", QStringLiteral("Fast Mode"));
  MenuItem7 = menuItem(MenuItem1, "MenuItem7", QStringLiteral("Slow Mode"));
  MenuItem8 = menuItem(MenuItem1, "MenuItem8", QStringLiteral("Toggle Progress"));
  MenuItem9 = menuItem(MenuItem1, "MenuItem9", QStringLiteral("Random Chars"));
  MenuItem10 = menuItem(MenuItem1, "MenuItem10", QStringLiteral("Dits"));
  MenuItem11 = menuItem(MenuItem1, "MenuItem11", QStringLiteral("Toggle Tone"));
  MenuItem12 = menuItem(MenuItem1, "MenuItem12", QStringLiteral("Toggle Uppercase"));
  MenuItem15 = menuItem(MenuItem1, "MenuItem15", QStringLiteral("Toggle Show Time"));
  // Called now and again each time Advanced opens, so the marks always match the state when the
  // menu is seen.
  ShowToggleStates();
  connect(MenuItem1, &QMenu::aboutToShow, this, &TfrmTester::ShowToggleStates);
  // Notepad is an action on the bar itself, not a menu: clicking it runs its handler at once.
  MenuItem2 = bar->addAction(QStringLiteral("Notepad"));
  MenuItem2->setObjectName(QStringLiteral("MenuItem2"));
  // Help is added last; the Practice menu and added bar lines are later inserted before it.
  MenuItem4 = bar->addMenu(QStringLiteral("Help"));
  MenuItem4->setObjectName(QStringLiteral("MenuItem4"));
  MenuItem13 = menuItem(MenuItem4, "MenuItem13", QStringLiteral("Help File"));
  MenuItem14 = menuItem(MenuItem4, "MenuItem14", QStringLiteral("About"));
}

void TfrmTester::connectHandlers() {
  // Every handler runs inside the guard: an error shows its message and the program goes on.
  const auto on = [this](auto* sender, auto signal, void (TfrmTester::*handler)()) {
    // Signal arguments are dropped, as each handler takes none: a toggled bool or a clicked id is
    // read back from the control instead.
    connect(sender, signal, this, [this, handler] { guarded([&] { (this->*handler)(); }); });
  };
  on(btnLoadFile, &QPushButton::clicked, &TfrmTester::btnLoadFileClick);
  on(btnLoadText, &QPushButton::clicked, &TfrmTester::btnLoadTextClick);
  on(cbQuickscreen, &QCheckBox::toggled, &TfrmTester::cbQuickscreenChange);
  on(cbShowText, &QCheckBox::toggled, &TfrmTester::cbShowTextChange);
  // cbShowText has both: toggled also fires when code changes the tick, clicked only for a click,
  // after toggled.
  on(cbShowText, &QCheckBox::clicked, &TfrmTester::cbShowTextClick);
  on(btnSendText, &QPushButton::clicked, &TfrmTester::btnSendTextClick);
  on(CheckBox3, &QCheckBox::clicked, &TfrmTester::CheckBox3Click);
  on(SpinEdit3, &QSpinBox::valueChanged, &TfrmTester::SpinEdit3Change);
  on(Image1, &ClickableImage::clicked, &TfrmTester::Image1Click);
  on(btnPause, &QPushButton::clicked, &TfrmTester::btnPauseClick);
  on(btnAbort_Show, &QPushButton::clicked, &TfrmTester::btnAbort_ShowClick);
  on(btnFont, &QPushButton::clicked, &TfrmTester::btnFontClick);
  on(LernoButton, &QPushButton::clicked, &TfrmTester::LernoButtonClick);
  on(LernoSendButton, &QPushButton::clicked, &TfrmTester::LernoSendButtonClick);
  on(LernoStopButton, &QPushButton::clicked, &TfrmTester::LernoStopButtonClick);
  // idClicked fires for clicks only, not when SetLernoMethodIndex checks a button from code.
  on(rgLernoMethodItems, &QButtonGroup::idClicked, &TfrmTester::rgLernoMethodClick);
  on(Button3, &QPushButton::clicked, &TfrmTester::Button3Click);
  on(SpinEdit1, &QSpinBox::valueChanged, &TfrmTester::SpinEdit1Change);
  on(btnPlayNote, &QPushButton::clicked, &TfrmTester::btnPlayNoteClick);
  // valueChanged fires for every change, code's setValue included, so setting a bar elsewhere also
  // runs its handler.
  on(CSpeedScrollbar, &QScrollBar::valueChanged, &TfrmTester::CSpeedScrollbarChange);
  on(btnSynchonise, &QPushButton::clicked, &TfrmTester::btnSynchoniseClick);
  on(SpeedScrollBar, &QScrollBar::valueChanged, &TfrmTester::SpeedScrollBarChange);
  on(FreqScrollbar, &QScrollBar::valueChanged, &TfrmTester::FreqScrollbarChange);
  on(Timer1, &QTimer::timeout, &TfrmTester::Timer1Timer);
  on(Timer2, &QTimer::timeout, &TfrmTester::Timer2Timer);
  on(MenuItem3, &QAction::triggered, &TfrmTester::MenuItem3Click);
  on(MenuItem5, &QAction::triggered, &TfrmTester::MenuItem5Click);
  on(MenuItem6, &QAction::triggered, &TfrmTester::MenuItem6Click);
  on(MenuItem7, &QAction::triggered, &TfrmTester::MenuItem7Click);
  on(MenuItem8, &QAction::triggered, &TfrmTester::MenuItem8Click);
  on(MenuItem9, &QAction::triggered, &TfrmTester::MenuItem9Click);
  on(MenuItem10, &QAction::triggered, &TfrmTester::MenuItem10Click);
  on(MenuItem11, &QAction::triggered, &TfrmTester::MenuItem11Click);
  on(MenuItem12, &QAction::triggered, &TfrmTester::MenuItem12Click);
  on(MenuItem15, &QAction::triggered, &TfrmTester::MenuItem15Click);
  on(MenuItem2, &QAction::triggered, &TfrmTester::MenuItem2Click);
  on(MenuItem13, &QAction::triggered, &TfrmTester::MenuItem13Click);
  on(MenuItem14, &QAction::triggered, &TfrmTester::MenuItem14Click);
}

QString TfrmTester::StatusText() const {
  // The label moved into the status bar, so the search starts there; both accessors need the label
  // made in buildLayout.
  return statusBar()->findChild<QLabel*>(QStringLiteral("StatusText"))->text();
}

void TfrmTester::SetStatusText(const QString& text) {
  statusBar()->findChild<QLabel*>(QStringLiteral("StatusText"))->setText(text);
}

// The exclusive group keeps one button checked from construction, so this gives 0 or 1.
int TfrmTester::LernoMethodIndex() const { return rgLernoMethodItems->checkedId(); }

// index must be 0 or 1; button() gives no button for any other.
void TfrmTester::SetLernoMethodIndex(int index) { rgLernoMethodItems->button(index)->setChecked(true); }

// The client height counts the status bar, as the constructor did when sizing the window.
int TfrmTester::ClientHeight() const { return height() - menuBar()->sizeHint().height(); }

void TfrmTester::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // FormShow runs after the base show handling, on the first show only; showing again after a hide
  // does not repeat it.
  if (!shownOnce_) {
    shownOnce_ = true;
    guarded([this] { FormShow(); });
  }
}

void TfrmTester::closeEvent(QCloseEvent* event) {
  // A window that is told to close closes: a text run ends after the character being
  // played, as an abort would end it, and the program exits once the run has returned.
  ClosingDown = true;
  // Only flags change here and the event is accepted at once, so closing never waits on the run.
  Sending = false;
  Paused = false;
  event->accept();
}

void TfrmTester::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The top panel spans the window; the emblem keeps to its top right corner.
  Panel1->setGeometry(0, 0, width(), Panel1->height());
  // With the 786 design width the emblem keeps 786 - 745 = 41 pixels from the right edge: a
  // 1000-wide window puts it at x 959.
  Image1->move(width() - (DesignedClientWidth - 745), Image1->y());
}

bool TfrmTester::eventFilter(QObject* watched, QEvent* event) {
  // A key that the focused control ignores travels on to its parents; judge it only once,
  // where it first arrives: at the focused control, or at the window when none has focus.
  const QWidget* focus = QApplication::focusWidget();
  // With the focus in Memo1, only the event at Memo1 counts, not its copies passed up to the
  // client area and window; with the focus in another window, only keys delivered to this window
  // count.
  const bool firstArrival = focus && focus->window() == this ? watched == focus : watched == this;
  if (event->type() == QEvent::KeyPress && firstArrival) {
    const QString text = static_cast<QKeyEvent*>(event)->text();
    // Only one character in the Latin-1 range goes on; keys with no text, such as arrows, and
    // longer composed text are skipped.
    if (text.size() == 1 && text[0].unicode() < 256) {
      char key = static_cast<char>(text[0].unicode());
      guarded([&] { FormKeyPress(key); });
    }
  }
  // The event is never consumed here: the focused control still gets the key, so typing in a box
  // both edits it and reaches FormKeyPress.
  return QMainWindow::eventFilter(watched, event);
}
