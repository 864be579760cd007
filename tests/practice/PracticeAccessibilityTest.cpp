// What a screen reader finds in each window beyond the main window: a window with its title,
// every control named by its caption, values readable, and each answer's result spoken.
#include "app/WindowSet.h"
#include "copy/CopyPracticeWindow.h"
#include "export/ExportDialog.h"
#include "review/DailyPracticeWindow.h"
#include "sound/NonBlockingPlayer.h"
#include "support/AppFixture.h"

#include "app/TesterNew.h"
#include "platform/Accessibility.h"
#include "platform/Errors.h"
#include "drill/DrillRecorder.h"

#include <QAccessible>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <functional>

namespace lerno::test {
namespace {

// Roles a screen reader treats as something to operate. `faultsOf` demands a name for each of them
// even when it is not focusable; tables, lists and charts count, but their cells and items do not.
bool isControl(QAccessible::Role role) {
  switch (role) {
  case QAccessible::PushButton:
  case QAccessible::CheckBox:
  case QAccessible::RadioButton:
  case QAccessible::ComboBox:
  case QAccessible::SpinBox:
  case QAccessible::EditableText:
  case QAccessible::Slider:
  case QAccessible::ScrollBar:
  case QAccessible::Table:
  case QAccessible::List:
  case QAccessible::Chart:
    return true;
  default:
    return false;
  }
}

// Formats one fault line: the object's name (`?` when the interface has no `QObject`), the role as
// a number, and the accessible name in quotes.
QString described(QAccessibleInterface* i) {
  const QObject* object = i->object();
  return QStringLiteral("%1 (role %2, name \"%3\")")
      .arg(object ? object->objectName() : QStringLiteral("?"))
      .arg(i->role())
      .arg(i->text(QAccessible::Name));
}

// What a screen reader would stumble over in `window`; empty when nothing.
QStringList faultsOf(QWidget& window) {
  // One entry per problem, so a failing comparison with an empty list shows every problem at once.
  QStringList faults;
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
  // The top level must have the Window or Dialog role.
  if (top->role() != QAccessible::Window && top->role() != QAccessible::Dialog)
    faults << QStringLiteral("not a window: ") + described(top);
  // The accessible name must match the title exactly; a near match is still a fault.
  if (top->text(QAccessible::Name) != window.windowTitle())
    faults << QStringLiteral("not named by its title: ") + described(top);
  // Held in a `std::function` so the lambda can call itself; it walks the accessible tree depth
  // first.
  std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* parent) {
    for (int c = 0; c < parent->childCount(); ++c) {
      QAccessibleInterface* i = parent->child(c);
      // A null or invisible child is skipped together with its whole subtree, because `walk(i)` is
      // never reached for it.
      if (!i || i->state().invisible)
        continue;
      const QString name = i->text(QAccessible::Name).trimmed();
      // Cells, list items and headers may be focusable but take their names from their content.
      // They are kept out of the focus rule so that blank table cells are not reported.
      const bool item = i->role() == QAccessible::Cell || i->role() == QAccessible::ListItem ||
                        i->role() == QAccessible::ColumnHeader || i->role() == QAccessible::RowHeader;
      // The name is trimmed first, so a name of only spaces counts as missing.
      if ((isControl(i->role()) || (i->state().focusable && !item)) && name.isEmpty())
        faults << QStringLiteral("unnamed: ") + described(i);
      // A combo box named by its current value tells the choice but not what is being chosen.
      if (i->role() == QAccessible::ComboBox && name == i->text(QAccessible::Value))
        faults << QStringLiteral("named by its value: ") + described(i);
      // A label named by its caption tells its text otherwise.
      if (const auto* label = qobject_cast<const QLabel*>(i->object());
          label && !label->accessibleName().isEmpty() && !label->text().isEmpty() && name != label->text() &&
          i->text(QAccessible::Description).isEmpty())
        faults << QStringLiteral("value hidden behind its name: ") + described(i);
      // Children are checked even under a faulty parent, so one fault does not hide another.
      walk(i);
    }
  };
  walk(top);
  return faults;
}

class PracticeAccessibility : public AppFixture {
protected:
  // The main window is shown first so that the menu actions and windows the tests look up exist.
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }
  // Triggers the action found by object name, then looks the window up by object name among the
  // tester's children; it must be visible afterwards.
  QWidget& opened(const char* menuItem, const char* windowName) {
    tester().findChild<QAction*>(QLatin1String(menuItem))->trigger();
    auto* window = tester().findChild<QWidget*>(QLatin1String(windowName));
    EXPECT_TRUE(window && window->isVisible()) << windowName;
    return *window;
  }
};

TEST_F(PracticeAccessibility, EveryWindowIsAWindowWithItsTitleAndEveryControlIsNamed) {
  const std::pair<const char*, const char*> menuWindows[] = {
      {"DailyPracticeMenuItem", "DailyPracticeWindow"},   {"CalibrateTypingMenuItem", "CalibrationWindow"},
      {"CopyPracticeMenuItem", "CopyPracticeWindow"},     {"SendingPracticeMenuItem", "SendingPracticeWindow"},
      {"ConditionsMenuItem", "ConditionsWindow"},         {"StatisticsMenuItem", "StatisticsWindow"},
  };
  // Each window is opened in turn and left open while the next one is checked.
  for (const auto& [menuItem, windowName] : menuWindows) {
    QWidget& window = opened(menuItem, windowName);
    EXPECT_EQ(faultsOf(window), QStringList()) << windowName;
  }
  // The sending keys dialog opens from a button, not from the menu, and is closed after its check.
  tester().findChild<QPushButton*>(QStringLiteral("SendingKeys"))->click();
  auto* keys = tester().findChild<QDialog*>(QStringLiteral("SendingKeysDialog"));
  ASSERT_TRUE(keys);
  EXPECT_EQ(faultsOf(*keys), QStringList()) << "SendingKeysDialog";
  keys->close();
  // These two are built directly with empty data and checked on their own.
  review::DailySummaryWindow summary(*WindowSetHost(), &tester());
  summary.show(review::DailySummary{});
  EXPECT_EQ(faultsOf(summary), QStringList()) << "DailySummaryWindow";
  ExportContentDialog exportContent(&tester(), ExportContent{});
  exportContent.show();
  EXPECT_EQ(faultsOf(exportContent), QStringList()) << "ExportContentDialog";
}

// What a screen reader is told: the new text of each description change sent.
class Spoken {
public:
  Spoken() {
    active = this;
    // The sink captures nothing and reaches the live instance through `active`. Only
    // `DescriptionChanged` events that carry an interface are kept, with the description read at
    // the moment of the event.
    setAccessibleEventSink([](QAccessibleEvent* event) {
      if (active && event->type() == QAccessible::DescriptionChanged && event->accessibleInterface())
        active->said << event->accessibleInterface()->text(QAccessible::Description);
    });
  }
  // Clearing the sink and `active` stops later events from being written into a destroyed object.
  ~Spoken() {
    setAccessibleEventSink(nullptr);
    active = nullptr;
  }
  QStringList said;

private:
  static inline Spoken* active = nullptr;
};

// The same text announced twice must yield two description events, so a repeated result is still
// spoken. The description must end up on the focused line edit.
TEST(Announce, SaysEachResultOnTheFocusedControlEvenWhenItRepeats) {
  QDialog window;
  auto* copy = new QLineEdit(&window);
  copy->setAccessibleName(QStringLiteral("Your copy"));
  window.show();
  copy->setFocus();
  // Created after showing and focusing, so events from those steps are not counted.
  Spoken spoken;
  Announce(window, QStringLiteral("Right."));
  Announce(window, QStringLiteral("Right."));
  EXPECT_EQ(spoken.said.filter(QStringLiteral("Right.")).size(), 2) << spoken.said.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(copy->accessibleDescription(), QStringLiteral("Right.")) << "where the screen reader is";
}

TEST_F(PracticeAccessibility, TheDrillSaysTheCharacterItShowsAfterEachAnswer) {
  TfrmTester& w = tester();
  w.StartNumEdit->setText(QStringLiteral("1"));
  w.LernoButton->click();
  w.LernoSendButton->click();
  // The send tick shows the drill's first character; `CurrentChar - 1` indexes the one now shown
  // in `CharOrder`.
  guarded([&] { w.Timer2Timer(); });
  Spoken spoken;
  char key = w.CharOrder.at(w.CurrentChar - 1).toLatin1();
  w.FormKeyPress(key);
  // Exactly one announcement, and it is the typed character.
  EXPECT_EQ(spoken.said, QStringList{QString(QLatin1Char(key))});
  w.LernoStopButton->click();
}

TEST_F(PracticeAccessibility, DailyPracticeSaysTheResultOfAnAnswer) {
  useTwelveWpmLengths();
  auto& daily = static_cast<review::DailyPracticeWindow&>(opened("DailyPracticeMenuItem", "DailyPracticeWindow"));
  daily.speakName = nullptr;
  tester().LearningRecord->record().memories(); // replayed, as long before a learner presses Start
  daily.startClicked();
  // Introductions play through; the first character asked is left unanswered.
  for (int step = 0; step < 100000 && daily.running() && !daily.answerTimer().isActive(); ++step) {
    QCoreApplication::processEvents();
    daily.player().feed();
    capture->playFor(10);
  }
  ASSERT_TRUE(daily.answerTimer().isActive());
  Spoken spoken;
  // Acts as if no key were pressed in time; what is spoken last must match the status label.
  daily.answerTimeUp();
  const auto* status = daily.findChild<QLabel*>(QStringLiteral("DailyPracticeStatus"));
  ASSERT_FALSE(spoken.said.isEmpty());
  EXPECT_EQ(spoken.said.last(), status->text());
  daily.stopClicked();
}

TEST_F(PracticeAccessibility, CopyPracticeSaysTheScoreOfEachCopy) {
  auto& copy = static_cast<CopyPracticeWindow&>(opened("CopyPracticeMenuItem", "CopyPracticeWindow"));
  copy.findChild<QSpinBox*>(QStringLiteral("CopyItems"))->setValue(2);
  copy.findChild<QPushButton*>(QStringLiteral("CopyStart"))->click();
  ASSERT_TRUE(copy.run());
  // Bounded at 10000 steps until the run waits for an answer; the player is checked for null
  // before each feed.
  for (int step = 0; step < 10000 && copy.run()->phase() != CopyRun::Phase::Answering; ++step) {
    if (NonBlockingPlayer* player = copy.player())
      player->feed();
    capture->playFor(10);
    copy.tick();
  }
  ASSERT_EQ(copy.run()->phase(), CopyRun::Phase::Answering);
  Spoken spoken;
  auto* typed = copy.findChild<QLineEdit*>(QStringLiteral("CopyText"));
  // Types the run's own item, so the copy is right, then Return submits it.
  QTest::keyClicks(typed, copy.run()->item());
  QTest::keyClick(typed, Qt::Key_Return);
  ASSERT_FALSE(spoken.said.isEmpty());
  EXPECT_EQ(spoken.said.last(), copy.findChild<QLabel*>(QStringLiteral("CopyResult"))->accessibleDescription());
  copy.close();
}

} // namespace
} // namespace lerno::test
