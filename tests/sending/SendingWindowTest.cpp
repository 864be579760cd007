// The sending window driven as a learner drives it: key presses and releases on the keying
// area, on the manual clock, through a keyer that sounds nothing.
#include "sending/DirectKeys.h"
#include "sending/KeyingArea.h"
#include "sending/KeyingPicture.h"
#include "sending/SendingPractice.h"
#include "sending/SendingPracticeWindow.h"

#include "material/Material.h"
#include "material/MaterialCode.h"
#include "drill/DrillRecorder.h"
#include "sound/NonBlockingPlayer.h"
#include "sound/SoundUnit.h"
#include "support/AppFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <map>

namespace lerno::test {
namespace {

// Samples per millisecond of the keying clock, 12000 a second, so a 60 ms dit is 720 samples.
constexpr std::int64_t SamplesPerMs = 12;

// The keyer on the manual clock, its edges handed back at once.
class FakeKeying final : public KeyingOutput {
public:
  // A keyer in the middle of an element keeps its old mode and dit. The new ones take effect at
  // the next stop(), or at a setKeyer call made while the keyer is idle with its tone off.
  void setKeyer(KeyerMode mode, int wpm) override {
    mode_ = mode;
    dit_ = KeyerDitLength(wpm);
    if (keyer_.Idle() && !keyer_.ToneOn())
      keyer_ = Keyer(mode_, dit_);
  }
  // Presses and releases are stamped with the manual clock in samples, and any edges the keyer
  // makes at once are delivered before the call returns.
  void press(KeyInput input) override {
    keyer_.Press(input, now(), edges_);
    deliver();
  }
  void release(KeyInput input) override {
    keyer_.Release(input, now(), edges_);
    deliver();
  }
  // A tone still sounding gets its closing edge at the current time, and the fresh keyer drops any
  // element held in its memory.
  void stop() override {
    if (keyer_.ToneOn())
      edges_.push_back({now(), false});
    keyer_ = Keyer(mode_, dit_);
    deliver();
  }
  void setConditionsOn(bool on) override { conditionsOn = on; }
  // runFor calls this every millisecond, so elements the keyer times on its own, such as a
  // paddle's dit, end on the clock.
  void pump() {
    keyer_.AdvanceTo(now(), edges_);
    deliver();
  }

  // Every edge the keyer made, in order, kept for the tests to read.
  std::vector<ToneEdge> sounded;
  bool conditionsOn = false;

private:
  static std::int64_t now() { return static_cast<std::int64_t>(clock().tickMs()) * SamplesPerMs; }
  void deliver() {
    // std::exchange empties edges_ before the callbacks run, so a press or release made inside
    // onKeyed collects its edges in a fresh list and delivers them itself.
    for (const ToneEdge& edge : std::exchange(edges_, {})) {
      sounded.push_back(edge);
      if (onKeyed)
        onKeyed(edge);
    }
  }
  KeyerMode mode_ = KeyerMode::Straight;
  std::int32_t dit_ = 1200;
  // Straight mode with a dit of 1200 samples until setKeyer first runs.
  Keyer keyer_{KeyerMode::Straight, 1200};
  std::vector<ToneEdge> edges_;
};

// A key as Qt reports it: key code, native scan code, key symbol and text.
struct Key {
  int key;
  std::uint32_t scanCode, keysym;
  const char* text;
};
// Both Ctrl keys share one Qt key code and differ only in scan code and symbol. The window tells
// them apart by those: below, Left Ctrl keys in straight mode and Right Ctrl does not.
const Key LeftCtrl{Qt::Key_Control, 37, 0xffe3, ""};
const Key RightCtrl{Qt::Key_Control, 105, 0xffe4, ""};
const Key SpaceBar{Qt::Key_Space, 65, 0x20, " "};
const Key LetterA{Qt::Key_A, 38, 0x61, "a"};

struct KeyEvent {
  std::uint32_t atMs; // from the start of the script
  Key key;
  bool down;
};

class SendingWindowTest : public AppFixture {
protected:
  void SetUp() override {
    // The keying source hands out the fake and records in keying whether the window holds it; the
    // second function runs when the window gives it back.
    setKeyingSource({[this]() -> KeyingOutput& {
                       keying = true;
                       return fake;
                     },
                     [this] { keying = false; }});
    AppFixture::SetUp();
    // A fixed wall clock; sendingsFrom("2000-01-01") below reads back every row written under it.
    tester().LearningRecord->record().wallClock = [] { return std::int64_t{1'765'000'000'000}; };
    // The sending window takes its starting speed from this field, so SendingSpeed is expected at
    // 20.
    tester().SpeedEdit->setText(QStringLiteral("20"));
  }
  void TearDown() override {
    delete window; // ends the session before the record goes
    AppFixture::TearDown();
    setKeyingSource({});
  }

  // Opens the window from the menu, picks the mode and a typed target, then starts with
  // SendingNext; keyArea is the widget every scripted key event goes to.
  void open(KeyerMode mode, const QString& target) {
    tester().findChild<QAction*>(QStringLiteral("SendingPracticeMenuItem"))->trigger();
    window = tester().findChild<SendingPracticeWindow*>();
    ASSERT_TRUE(window);
    control<QComboBox>("SendingMode")->setCurrentIndex(static_cast<int>(mode));
    control<QComboBox>("SendingTarget")->setCurrentIndex(static_cast<int>(SendingTargetKind::TypedText));
    control<QLineEdit>("SendingTargetText")->setText(target);
    control<QPushButton>("SendingNext")->click();
    keyArea = window->findChild<QWidget*>(QStringLiteral("KeyArea"));
    EXPECT_EQ(dialogs.errors, QStringList());
  }
  template <class Control> Control* control(const char* name) {
    return window->findChild<Control*>(QLatin1String(name));
  }

  // Sends a key event to `target`; whether it was taken.
  bool send(QWidget* target, const Key& key, bool down, bool autoRepeat = false) {
    QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key.key, Qt::NoModifier, key.scanCode,
                    key.keysym, 0, QString::fromLatin1(key.text), autoRepeat);
    QApplication::sendEvent(target, &event);
    // Accepted means the window used the event, as a bound key or a swallowed repeat; an unbound
    // key is left unaccepted.
    return event.isAccepted();
  }
  // Runs the clock a millisecond at a time, the keyer and the decoding timer with it, while
  // the window keeps the timer running.
  void runFor(std::uint32_t ms) {
    // Stepping one millisecond at a time keeps the keyer's element timing and the decode ticks as
    // fine as the clock itself.
    for (std::uint32_t i = 0; i < ms; ++i) {
      clock.advance(1);
      fake.pump();
      // The decode tick runs only on multiples of DecodeIntervalMs, and only while decoding()
      // shows the window keeping its timer.
      if (clock.now % SendingPracticeWindow::DecodeIntervalMs == 0 && window->decoding())
        window->decodeTick();
    }
  }
  std::vector<record::SendingRecord> rowsAfterClosing() {
    // Closing ends the session, and finishWrites lets the record finish writing before it is read
    // back.
    window->close();
    tester().LearningRecord->record().finishWrites();
    return tester().LearningRecord->record().reader()->sendingsFrom(QStringLiteral("2000-01-01"));
  }
  // `settle`: milliseconds run after the last event.
  void play(std::vector<KeyEvent> script, std::uint32_t settle = 3000) {
    // stable_sort puts the events in time order but keeps the listed order of events at the same
    // millisecond, such as C's two releases at 7 dits.
    std::stable_sort(script.begin(), script.end(),
                     [](const auto& a, const auto& b) { return a.atMs < b.atMs; });
    std::uint32_t now = 0;
    for (const KeyEvent& event : script) {
      // The events are sorted, so this unsigned difference never goes below zero.
      runFor(event.atMs - now);
      now = event.atMs;
      send(keyArea, event.key, event.down);
    }
    // The settle time lets the last word gap pass, so the last word gets decoded.
    runFor(settle);
  }

  FakeKeying fake;
  bool keying = false; // the window holds the keyer
  SendingPracticeWindow* window = nullptr;
  QWidget* keyArea = nullptr;
};

// Only the characters the scripts key.
const std::map<char, const char*> Patterns = {
    {'C', "-.-."}, {'Q', "--.-"}, {'T', "-"}, {'E', "."}, {'S', "..."}};

// Paddle presses for `text` at dits of `dit` ms, each element's paddle tapped during the
// element before it (the keyer's memory), except C: a squeeze of both paddles, dah first,
// let go during its second dah. Mode B adds the dit that makes it C; mode A stops at K.
std::vector<KeyEvent> PaddleScript(const char* text, std::uint32_t dit, bool modeB) {
  std::vector<KeyEvent> script;
  // With a dit of 60 ms, the first C squeezes both paddles at 100 and 110 ms and lets go at 100 +
  // 7 × 60 = 520. It ends at 100 + 11 × 60 = 760 in mode B, or at 100 + 9 × 60 = 640 in mode A.
  // The next character starts 3 dits later.
  std::uint32_t next = 100; // when the next character starts
  for (const char* c = text; *c; ++c) {
    if (*c == ' ') {
      next += 4 * dit; // 3 dits after a character, 7 after a word
      continue;
    }
    const std::uint32_t start = next;
    std::uint32_t end = 0;
    if (*c == 'C') {
      script.push_back({start, RightCtrl, true});
      script.push_back({start + 10, LeftCtrl, true});
      script.push_back({start + 7 * dit, RightCtrl, false});
      script.push_back({start + 7 * dit, LeftCtrl, false});
      end = start + (modeB ? 11 : 9) * dit;
    } else {
      std::uint32_t elementStart = start, previous = start;
      for (const char* e = Patterns.at(*c); *e; ++e) {
        const Key& paddle = *e == '.' ? LeftCtrl : RightCtrl;
        // The first element is tapped at the character's start, each later one half a dit into the
        // element before it, and each tap is held a third of a dit. For Q starting at s with a 60
        // ms dit, the taps fall at s, s + 30, s + 270 and s + 510.
        const std::uint32_t tap = e == Patterns.at(*c) ? start : previous + dit / 2;
        script.push_back({tap, paddle, true});
        script.push_back({tap + dit / 3, paddle, false});
        // The next element's tap is timed from the start of this one.
        previous = elementStart;
        // The end assumes ideal keyer timing: one dit for a dit, three for a dah, and one dit of
        // space after each element.
        end = elementStart + (*e == '.' ? dit : 3 * dit);
        elementStart = end + dit;
      }
    }
    next = end + 3 * dit;
  }
  return script;
}

// Space down and up where ideal keying of `text` has its marks.
std::vector<KeyEvent> StraightScript(const QString& text, std::uint32_t dit, std::uint32_t startMs = 100) {
  std::vector<KeyEvent> script;
  KeyingStyle style;
  // Only the dit is set, in samples; the rest of the style keeps its defaults.
  style.ditLength = dit * SamplesPerMs;
  for (const ToneEdge& edge : KeyText(text, style, startMs * SamplesPerMs))
    script.push_back({static_cast<std::uint32_t>(edge.at / SamplesPerMs), SpaceBar, edge.down});
  return script;
}

struct KeyingCase {
  KeyerMode mode;
  const char* decoded;
};

class KeyedWord : public SendingWindowTest, public ::testing::WithParamInterface<KeyingCase> {};

INSTANTIATE_TEST_SUITE_P(Modes, KeyedWord,
                         ::testing::Values(KeyingCase{KeyerMode::IambicB, "CQ TEST"},
                                           // the same squeeze without mode B's extra dit
                                           KeyingCase{KeyerMode::IambicA, "KQ TEST"},
                                           KeyingCase{KeyerMode::Straight, "CQ TEST"}));

TEST_P(KeyedWord, CqTestIsDecodedJudgedAndRecorded) {
  const KeyingCase c = GetParam();
  open(c.mode, QStringLiteral("cq test"));
  EXPECT_EQ(control<QSpinBox>("SendingSpeed")->value(), 20); // the main window's character speed
  // At a 60 ms dit, both scripts key the same ideal timing.
  play(c.mode == KeyerMode::Straight ? StraightScript(QStringLiteral("CQ TEST"), 60)
                                     : PaddleScript("CQ TEST", 60, c.mode == KeyerMode::IambicB));
  EXPECT_EQ(control<QPlainTextEdit>("SendingDecoded")->toPlainText(),
            QLatin1String(c.decoded) + QLatin1Char(' '));
  // The last word: exact keying at 20 wpm, a word gap of 7 dits before it.
  EXPECT_EQ(control<QLabel>("FistRating")->text(), QStringLiteral("100"));
  // Each figure is a mean over the last word; its word gap is a single value, so no spread is
  // shown for it.
  EXPECT_EQ(control<QPlainTextEdit>("SendingTiming")->toPlainText(),
            QStringLiteral("Speed 20.0 wpm, dit 60 ms, spread 0 %\nDah/dit ratio 3.0 (ideal 3), spread 0 %\n"
                           "Element gap 1.0 dits (ideal 1), spread 0 %\nCharacter gap 3.0 dits (ideal 3), "
                           "spread 0 %\nWord gap 7.0 dits (ideal 7)"));
  EXPECT_EQ(control<QLabel>("SendingWords")->accessibleDescription(),
            QStringLiteral("Keyed TEST for TEST: TEST right."));
  const auto* picture = window->findChild<KeyingPicture*>();
  // Exact keying puts the learner's marks on the ideal ones.
  EXPECT_EQ(picture->learner(), picture->ideal());
  EXPECT_TRUE(picture->accessibleDescription().contains(QStringLiteral("Fist rating 100. Speed 20.0 wpm")));
  // C's (or K's) first dah and its dit sound exactly as long as the keyer makes them.
  ASSERT_GE(fake.sounded.size(), 4u);
  // The dah sounds 3 × 720 = 2160 samples, 180 ms, and the dit 720, whichever mode keyed them.
  EXPECT_EQ(fake.sounded[1].at - fake.sounded[0].at, 3 * 720);
  EXPECT_EQ(fake.sounded[3].at - fake.sounded[2].at, 720);

  EXPECT_TRUE(keying);
  window->close();
  EXPECT_FALSE(keying); // the sidetone handed back
  tester().LearningRecord->record().finishWrites();
  auto* store = tester().LearningRecord->record().reader();
  ASSERT_TRUE(store);
  const auto rows = store->sendingsFrom(QStringLiteral("2000-01-01"));
  // One row per judged word: CQ and TEST.
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].target, QStringLiteral("CQ"));
  // Only the first two characters: CQ, or KQ in mode A.
  EXPECT_EQ(rows[0].decoded, QString::fromLatin1(c.decoded, 2));
  EXPECT_EQ(rows[1].decoded, QStringLiteral("TEST"));
  EXPECT_NEAR(rows[1].wpm, 20.0, 1e-9);
  EXPECT_EQ(rows[1].dahDitRatio, 3.0);
  EXPECT_EQ(rows[1].wordGap, 7.0);
  EXPECT_EQ(rows[1].rating, 100);
  const auto session = store->lastSessionOf(QStringLiteral("sending"));
  ASSERT_TRUE(session);
  // Both rows belong to the one session, which is tagged with the keyer mode's name and closed
  // with the last rating.
  EXPECT_EQ(session->id, rows[0].sessionId);
  EXPECT_EQ(session->method, KeyerModeName(c.mode));
  EXPECT_TRUE(session->endedMs.has_value());
  EXPECT_EQ(session->rating, 100);
  EXPECT_TRUE(store->answersFrom(QStringLiteral("2000-01-01")).empty()); // receiving stays receiving only
}

TEST_F(SendingWindowTest, EachKeyerModeKeepsItsOwnSession) {
  open(KeyerMode::Straight, QString());
  play(StraightScript(QStringLiteral("EE"), 60));
  // Changing the mode while the window is open starts a new session for IambicB, as the two
  // sessions read back below show.
  control<QComboBox>("SendingMode")->setCurrentIndex(static_cast<int>(KeyerMode::IambicB));
  play(PaddleScript("TT", 60, true));
  window->close();
  tester().LearningRecord->record().finishWrites();
  auto* store = tester().LearningRecord->record().reader();
  ASSERT_TRUE(store);
  const auto rows = store->sendingsFrom(QStringLiteral("2000-01-01"));
  const auto sessions = store->sessionsFrom(QStringLiteral("2000-01-01"));
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(rows[0].decoded, QStringLiteral("EE"));
  EXPECT_EQ(rows[1].decoded, QStringLiteral("TT"));
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(sessions[i].id, rows[i].sessionId);
    // Sessions come back in the order they were opened: straight first, then IambicB.
    EXPECT_EQ(sessions[i].method, KeyerModeName(i ? KeyerMode::IambicB : KeyerMode::Straight));
    EXPECT_TRUE(sessions[i].endedMs.has_value());
  }
}

TEST_F(SendingWindowTest, OnlyRealPressesOfBoundKeysKeyAndEveryHeldKeyIsLetGoWithTheFocus) {
  open(KeyerMode::Straight, QString());
  // Key repeat is swallowed without keying; a key that is not bound goes on as usual.
  EXPECT_TRUE(send(keyArea, SpaceBar, true));
  for (int i = 0; i < 3; ++i) {
    runFor(30);
    // Repeated release and press events are accepted but make no edge, so the tone is not broken.
    EXPECT_TRUE(send(keyArea, SpaceBar, false, true));
    EXPECT_TRUE(send(keyArea, SpaceBar, true, true));
  }
  EXPECT_FALSE(send(keyArea, LetterA, true));
  EXPECT_FALSE(send(keyArea, RightCtrl, true)); // a paddle, not a straight key
  runFor(30);
  send(keyArea, SpaceBar, false);
  // Three runs of 30 ms and one more make the tone 120 ms, 1440 samples, from the one real press
  // to the one real release.
  EXPECT_EQ(fake.sounded, (std::vector<ToneEdge>{{12000, true}, {13440, false}}));

  // Both straight keys: the tone lasts until both are up.
  fake.sounded.clear();
  // In straight mode, Space and Left Ctrl are both straight keys.
  send(keyArea, SpaceBar, true);
  runFor(10);
  send(keyArea, LeftCtrl, true);
  runFor(10);
  send(keyArea, SpaceBar, false);
  // Left Ctrl is still down after Space is let go, so there is no up edge yet.
  EXPECT_EQ(fake.sounded.size(), 1u);
  // The focus leaves with Left Ctrl held: the tone ends there and then.
  runFor(10);
  QFocusEvent focusOut(QEvent::FocusOut);
  QApplication::sendEvent(keyArea, &focusOut);
  ASSERT_EQ(fake.sounded.size(), 2u);
  // The up edge is stamped at the clock's time when the focus left.
  EXPECT_EQ(fake.sounded[1], (ToneEdge{(clock.now) * SamplesPerMs, false}));
}

TEST_F(SendingWindowTest, KeysAreRemappedAndPaddlesSwappedAndBothAreKept) {
  open(KeyerMode::IambicB, QString());
  control<QPushButton>("SendingKeys")->click();
  auto* dialog = window->findChild<QDialog*>(QStringLiteral("SendingKeysDialog"));
  ASSERT_TRUE(dialog);
  auto* ditKey = dialog->findChild<QPushButton*>(QStringLiteral("Ditpaddle1"));
  ASSERT_TRUE(ditKey);
  ditKey->click(); // now it waits for a key
  // The key pressed while the button is waiting becomes the binding, and the button shows its
  // name.
  send(ditKey, LetterA, true);
  EXPECT_EQ(ditKey->text(), QStringLiteral("A"));
  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();

  const struct {
    bool swap;
    std::int64_t mark; // samples
  } cases[] = {{false, 720}, {true, 3 * 720}};
  for (const auto& c : cases) {
    control<QCheckBox>("SwapPaddles")->setChecked(c.swap);
    fake.sounded.clear();
    EXPECT_TRUE(send(keyArea, LetterA, true));
    // A 5 ms press starts one element, which the keyer finishes on its own within the 300 ms run.
    runFor(5);
    send(keyArea, LetterA, false);
    runFor(300);
    ASSERT_EQ(fake.sounded.size(), 2u) << c.swap;
    EXPECT_EQ(fake.sounded[1].at - fake.sounded[0].at, c.mark) << c.swap;
  }
  EXPECT_FALSE(send(keyArea, LeftCtrl, true)); // no longer a paddle
  control<QCheckBox>("ConditionsOnSidetone")->setChecked(true);
  // The checkbox is passed straight on to the keying output.
  EXPECT_TRUE(fake.conditionsOn);
  // Settings are saved as they change, so reading the file back shows every choice kept.
  const SendingSettings kept = LoadSendingSettings(SendingFileName);
  // The new key takes the first dit binding, and the second, "[", stays.
  EXPECT_EQ(kept.keys.dit, QStringList({"A", "["}));
  EXPECT_EQ(kept.keys.dah, KeyBindings{}.dah);
  EXPECT_TRUE(kept.swapPaddles);
  EXPECT_TRUE(kept.conditionsOnSidetone);
  EXPECT_EQ(kept.mode, KeyerMode::IambicB);
  EXPECT_EQ(kept.target, static_cast<int>(SendingTargetKind::TypedText));
}

TEST_F(SendingWindowTest, AWordOfOneCharacterIsShownWhenItsWordGapHasPassed) {
  open(KeyerMode::Straight, QStringLiteral("k"));
  // A settle time of 1000 ms lets K's word gap pass.
  play(StraightScript(QStringLiteral("K"), 60), 1000);
  EXPECT_EQ(control<QPlainTextEdit>("SendingDecoded")->toPlainText(), QStringLiteral("K "));
  EXPECT_EQ(control<QLabel>("SendingWords")->accessibleDescription(), QStringLiteral("Keyed K for K: K right."));
  EXPECT_FALSE(window->decoding()); // nothing left open
}

TEST_F(SendingWindowTest, AfterAHesitationLaterWordsAreJudgedAgainstTheirOwnTarget) {
  open(KeyerMode::Straight, QStringLiteral("morse code is fun"));
  play(StraightScript(QStringLiteral("MO RSE CODE IS FUN MORSE CODE IS FUN"), 60));
  const auto rows = rowsAfterClosing();
  QStringList pairs;
  for (const auto& row : rows)
    pairs << row.decoded + QLatin1Char('/') + row.target;
  // MO is judged against MORSE and RSE against what is left of it, and every word after that is
  // paired with its own target word.
  EXPECT_EQ(pairs, QStringList({"MO/MORSE", "RSE/RSE", "CODE/CODE", "IS/IS", "FUN/FUN", "MORSE/MORSE", "CODE/CODE",
                                "IS/IS", "FUN/FUN"}));
}

TEST_F(SendingWindowTest, APauseBetweenAttemptsLeavesTheWordGapsAsTheyWere) {
  open(KeyerMode::Straight, QString());
  std::vector<KeyEvent> script = StraightScript(QStringLiteral("TEST TEST"), 60);
  // The second attempt starts at 8000 ms, long after the first one has ended.
  const std::vector<KeyEvent> after = StraightScript(QStringLiteral("CQ TEST"), 60, 8000);
  script.insert(script.end(), after.begin(), after.end());
  play(script);
  EXPECT_EQ(control<QPlainTextEdit>("SendingDecoded")->toPlainText(), QStringLiteral("TEST TEST CQ TEST "));
  // The pause is not taken as a word gap, so the last word is still rated 100.
  EXPECT_EQ(control<QLabel>("FistRating")->text(), QStringLiteral("100"));
}

TEST_F(SendingWindowTest, AKeyedTargetMakesWayForTheNextAndTheLastWordCountsWhenTheWindowCloses) {
  QStringList groups = {QStringLiteral("ee"), QStringLiteral("tt")};
  tester().findChild<QAction*>(QStringLiteral("SendingPracticeMenuItem"))->trigger();
  window = tester().findChild<SendingPracticeWindow*>();
  keyArea = window->findChild<QWidget*>(QStringLiteral("KeyArea"));
  // Hands out ee, then tt, then nothing.
  window->weakCharacters = [&groups]() -> std::optional<QString> {
    if (groups.isEmpty())
      return std::nullopt;
    return groups.takeFirst();
  };
  control<QComboBox>("SendingMode")->setCurrentIndex(static_cast<int>(KeyerMode::Straight));
  control<QComboBox>("SendingTarget")->setCurrentIndex(static_cast<int>(SendingTargetKind::WeakCharacters));
  control<QPushButton>("SendingNext")->click();
  EXPECT_EQ(control<QLineEdit>("SendingTargetText")->text(), QStringLiteral("ee"));
  play(StraightScript(QStringLiteral("EE"), 60));
  // Once a target has been keyed, the next one is drawn without Next being pressed.
  EXPECT_EQ(control<QLineEdit>("SendingTargetText")->text(), QStringLiteral("tt"));
  play(StraightScript(QStringLiteral("TT"), 60), 0); // closed at the last key-up
  // Closing before TT's word gap has passed still judges and records it.
  window->close();
  tester().LearningRecord->record().finishWrites();
  const auto rows = tester().LearningRecord->record().reader()->sendingsFrom(QStringLiteral("2000-01-01"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[1].target, QStringLiteral("TT"));
  EXPECT_EQ(rows[1].decoded, QStringLiteral("TT"));
  // No weak characters known: the learner is told what to do.
  control<QPushButton>("SendingNext")->click();
  // With no group left, the target stays empty.
  EXPECT_EQ(control<QLineEdit>("SendingTargetText")->text(), QString());
  EXPECT_EQ(control<QLabel>("SendingStatus")->text(),
            QStringLiteral("Nothing recorded yet: run a drill first, or pick another target."));
}

TEST_F(SendingWindowTest, TargetsAreDrawnFromThePracticeMaterial) {
  open(KeyerMode::IambicB, QString());
  CharacterWeights weak = EvenCharacterWeights();
  weak['Q'] = 4.0;
  // Q weighs four times the even weight.
  window->weakWeights = [weak] { return weak; };
  // The same draws for the window and for the material asked directly.
  const auto scripted = [] {
    // Each call makes a fresh sequence, n × 7919 mod 1000 / 1000, that is 0, 0.919, 0.838 and so
    // on, so the window and MakeMaterial see the same draws.
    return [n = 0u]() mutable { return static_cast<double>((n++ * 7919u) % 1000u) / 1000.0; };
  };
  const struct {
    SendingTargetKind kind;
    MaterialKind material;
    int itemsInATarget;
  } cases[] = {{SendingTargetKind::Words, MaterialKind::Words, 5},
               {SendingTargetKind::Callsigns, MaterialKind::Callsigns, 1},
               {SendingTargetKind::QsoPhrases, MaterialKind::QsoPhrases, 1}};
  for (const auto& c : cases) {
    window->draw = scripted();
    // Choosing the kind draws a target at once, using window->draw.
    control<QComboBox>("SendingTarget")->setCurrentIndex(static_cast<int>(c.kind));
    MaterialRequest request;
    request.kind = c.material;
    request.weights = weak;
    const std::vector<QString> items = MakeMaterial(request, scripted());
    ASSERT_GE(items.size(), static_cast<std::size_t>(c.itemsInATarget)) << static_cast<int>(c.kind);
    // The target is the first items joined by spaces: five words, or one callsign, or one phrase.
    const QStringList first(items.begin(), items.begin() + c.itemsInATarget);
    EXPECT_EQ(control<QLineEdit>("SendingTargetText")->text(), first.join(QLatin1Char(' ')))
        << static_cast<int>(c.kind);
  }
}

TEST_F(SendingWindowTest, ListenPlaysTheTargetAtTheKeyersSpeedWhileTheKeyStillKeys) {
  open(KeyerMode::Straight, QStringLiteral("cq  de"));
  control<QSpinBox>("SendingSpeed")->setValue(30); // the main window's speed is 20
  auto* listen = control<QPushButton>("SendingListen");
  ASSERT_TRUE(listen);
  EXPECT_EQ(listen->accessibleName(), QStringLiteral("Listen"));
  listen->click();
  listen->click(); // again: from the start, not twice over
  ASSERT_TRUE(window->player());
  EXPECT_TRUE(sound().practising()) << "the band's own sounds come in, as under a practice item";
  send(keyArea, SpaceBar, true);
  EXPECT_EQ(fake.sounded.size(), 1u) << "keying goes on meanwhile";
  send(keyArea, SpaceBar, false);
  // Feeds the player 10 ms at a time until it is idle, for at most 1000 steps.
  for (int step = 0; step < 1000 && !window->player()->idle(); ++step) {
    window->player()->feed();
    capture->playFor(10);
  }
  EXPECT_FALSE(sound().practising()) << "and go once the target has played";
  SpeedInput speed;
  // Both the character speed and the overall speed are 30 wpm, matching SendingSpeed.
  speed.charSpeedText = speed.overallSpeedText = QStringLiteral("30");
  std::vector<std::vector<std::int16_t>> expected;
  // One rendered pattern per character of "CQ DE", space included; the target's double space comes
  // out as that single one.
  for (const QChar c : QStringLiteral("CQ DE"))
    expected.push_back(sound().renderPattern(*MaterialPattern(c), CalculateSpeed(speed)));
  EXPECT_TRUE(capture->segments == expected) << capture->segments.size() << " characters played";

  // Nothing to play: said, and nothing queued.
  control<QLineEdit>("SendingTargetText")->setText(QString());
  control<QPushButton>("SendingNext")->click();
  listen->click();
  EXPECT_TRUE(window->player()->idle());
  EXPECT_TRUE(control<QLabel>("SendingStatus")->text().contains(QStringLiteral("nothing to listen to")));
  window->close();
  EXPECT_FALSE(window->player()) << "the player goes with the practice";
}

// The window keying the sound engine's own sidetone through the capture output.
class SidetoneWindowTest : public AppFixture {};

TEST_F(SidetoneWindowTest, TheStraightKeySoundsTheSidetoneWhileDownAndIsDecoded) {
  // At 12 wpm a dit is 100 ms.
  useTwelveWpmLengths();
  tester().findChild<QAction*>(QStringLiteral("SendingPracticeMenuItem"))->trigger();
  auto* window = tester().findChild<SendingPracticeWindow*>();
  ASSERT_TRUE(window);
  window->findChild<QComboBox*>(QStringLiteral("SendingMode"))
      ->setCurrentIndex(static_cast<int>(KeyerMode::Straight));
  QWidget* keyArea = window->findChild<QWidget*>(QStringLiteral("KeyArea"));
  const auto pass = [&](std::uint32_t ms) { // the engine's and the window's timers meanwhile
    for (std::uint32_t t = 0; t < ms; t += 10) {
      capture->playFor(10);
      sound().keyingTick();
      window->decodeTick();
    }
  };
  pass(50);
  // The output length at the press, so that heard below holds only what sounded after it.
  const std::size_t pressedAt = capture->output.size();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, 65, 0x20, 0, QStringLiteral(" "));
  QApplication::sendEvent(keyArea, &down);
  pass(100); // a dit at 12 wpm
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, 65, 0x20, 0, QStringLiteral(" "));
  QApplication::sendEvent(keyArea, &up);
  pass(100);
  // What sounded from the key going down is the rendered E, sample for sample.
  const std::vector<std::int16_t> heard(capture->output.begin() + static_cast<std::ptrdiff_t>(pressedAt),
                                        capture->output.end());
  const std::vector<std::int16_t> e = sound().renderSamples('E');
  // No more than an E's worth sounded, and every sample heard matches the rendered E.
  ASSERT_LE(heard.size(), e.size());
  EXPECT_TRUE(std::equal(heard.begin(), heard.end(), e.begin()));
  // Another 2000 ms passes the word gap, so the E is decoded.
  pass(2000);
  EXPECT_EQ(window->findChild<QPlainTextEdit*>(QStringLiteral("SendingDecoded"))->toPlainText(),
            QStringLiteral("E "));
  window->close();
  // Closing the window hands the engine's keying back.
  EXPECT_FALSE(sound().keying());
}

// The key thread and the window must name a key alike, or a bound key would key twice or
// not at all.
TEST(DirectKeysTest, NameEachKeyAsTheWindowsOwnKeyEventsDo) {
  // Each key with the scan code, key symbol and text a window receives for it.
  const Key keys[] = {SpaceBar, LetterA, LeftCtrl, RightCtrl,
                      {Qt::Key_BracketLeft, 34, 0x5b, "["}, {Qt::Key_BracketRight, 35, 0x5d, "]"},
                      {Qt::Key_Comma, 59, 0x2c, ","},        {Qt::Key_Period, 60, 0x2e, "."},
                      {Qt::Key_Slash, 61, 0x2f, "/"},        {Qt::Key_Minus, 20, 0x2d, "-"},
                      {Qt::Key_1, 10, 0x31, "1"},            {Qt::Key_Shift, 62, 0xffe2, ""}};
  for (const Key& key : keys) {
    const QKeyEvent event(QEvent::KeyPress, key.key, Qt::NoModifier, key.scanCode, key.keysym, 0,
                          QString::fromLatin1(key.text));
    // DirectStroke works from the scan code and key symbol alone.
    const std::optional<KeyStroke> direct = DirectStroke(key.scanCode, key.keysym);
    ASSERT_TRUE(direct) << key.text;
    EXPECT_EQ(KeyName(*direct), KeyName(StrokeOf(event))) << key.text;
  }
}

TEST(KeyingPictureTest, DrawsTheLearnersMarksUnderTheIdealOnesOnOneScale) {
  WordFeedback word;
  word.ideal = {{0, 1800}, {2400, 3000}};   // T E at 24 wpm
  word.learner = {{0, 2400}, {3000, 3600}}; // its dah a dit too long
  KeyingPicture picture;
  // A fixed size, so the grabbed image has known rows and width.
  picture.resize(480, 90);
  picture.setWord(word);
  const QImage image = picture.grab().toImage();
  const auto marked = [&](const QRect& row, std::int64_t at) {
    return image.pixelColor(picture.xOf(at), row.center().y()) != picture.palette().base().color();
  };
  // At 900 samples both rows are inside the first dah.
  EXPECT_TRUE(marked(picture.idealRow(), 900));
  EXPECT_TRUE(marked(picture.learnerRow(), 900));
  EXPECT_FALSE(marked(picture.idealRow(), 2100)); // the ideal dah has ended, the learner's not
  EXPECT_TRUE(marked(picture.learnerRow(), 2100));
  // Both rows share one scale, set by the longer row: the learner's ends at 3600 and reaches the
  // right edge.
  EXPECT_EQ(picture.xOf(3600), picture.idealRow().right() + 1); // the longer row fills the width
}

} // namespace
} // namespace lerno::test
