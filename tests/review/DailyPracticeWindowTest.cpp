// Typing calibration and Daily Practice driven through their handlers, over the capture
// output and the manual clock, with the record in the temporary working folder.
#include "review/DailyPracticeWindow.h"
#include "app/WindowSet.h"
#include "conditions/ConditionsFile.h"
#include "conditions/LiveConditions.h"
#include "drill/DrillRecorder.h"
#include "record/MemoryCache.h"
#include "record/QueryRecord.h"
#include "review/CalibrationWindow.h"
#include "review/Confusability.h"
#include "sound/AudioFormat.h"
#include "sound/ToneSynth.h"
#include "speech/SpeechSynth.h"
#include "support/AppFixture.h"
#include "support/StandInSpeech.h"
#include "timing/ListeningControls.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QLabel>
#include <QScrollBar>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTableWidget>
#include <algorithm>
#include <map>
#include <set>
#include <tuple>

namespace lerno::test {
namespace {

using namespace lerno::review;

constexpr std::int64_t Start = 1'800'000'000'000; // UTC milliseconds
constexpr std::int64_t DayMs = 24 * 3600 * 1000;

class Review : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    useTwelveWpmLengths();
    recorder().record().wallClock = [this] { return wall + static_cast<std::int64_t>(clock.now); };
  }
  record::DrillRecorder& recorder() { return *tester().LearningRecord; }
  // The window, opened from its menu item.
  template <class Window> Window& window(const char* menuItem) {
    if (!tester().findChild<Window*>())
      tester().findChild<QAction*>(QLatin1String(menuItem))->trigger();
    return *tester().findChild<Window*>();
  }
  // Its memory replayed, as it is long before a learner presses Start.
  DailyPracticeWindow& daily() {
    auto& w = window<DailyPracticeWindow>("DailyPracticeMenuItem");
    recorder().record().memories();
    return w;
  }
  // The device plays (and the clock runs) in 10 ms steps, each followed by the player's timer.
  void play(NonBlockingPlayer& player, const std::function<bool()>& until) {
    for (int step = 0; step < 10000 && !until(); ++step) {
      player.feed();
      capture->playFor(10);
    }
    ASSERT_TRUE(until());
  }
  QStringList query(const char* sql) {
    recorder().record().finishWrites();
    return queryRecord(QString::fromLatin1(record::RecordFileName), sql);
  }

  std::int64_t wall = Start;
};

TEST_F(Review, CalibrationTakesTheMedianOfKeysTypedAtKnownDelays) {
  auto& w = window<CalibrationWindow>("CalibrateTypingMenuItem");
  QSignalSpy beeps(&w.player(), &NonBlockingPlayer::toneEnded);
  const auto beep = sound().renderBeep(CalibrationBeepMs);
  const auto beepMs = static_cast<std::uint32_t>(AudibleEnd(beep) * 1000 / SampleRate);

  w.startClicked();
  // A key before the beep starts the trial again with a new wait.
  ASSERT_TRUE(w.waitTimer().isActive());
  w.spacePressed();
  EXPECT_EQ(w.calibration().trialsDone(), 0);
  ASSERT_TRUE(w.waitTimer().isActive());

  // A beep left unanswered is run again.
  clock.advance(static_cast<std::uint32_t>(w.waitTimer().interval()));
  w.waitTimer().stop();
  w.waitElapsed();
  play(w.player(), [&] { return !beeps.isEmpty(); });
  ASSERT_TRUE(w.noKeyTimer().isActive());
  w.noKeyTimer().stop();
  w.noKeyElapsed();
  EXPECT_EQ(w.calibration().trialsDone(), 0);

  // Delays after the end of the beep; one too slow to count, which is run again.
  const std::vector<std::uint32_t> delays = {90,  120, 2000, 150, 60,  200, 110, 130,
                                             100, 170, 80,   140, 160, 95,  105, 125};
  for (const std::uint32_t delay : delays) {
    ASSERT_TRUE(w.waitTimer().isActive());
    EXPECT_GE(w.waitTimer().interval(), static_cast<int>(MinCalibrationWaitMs));
    clock.advance(static_cast<std::uint32_t>(w.waitTimer().interval()));
    w.waitTimer().stop();
    w.waitElapsed();
    const auto heard = beeps.size();
    play(w.player(), [&] { return beeps.size() > heard; });
    clock.now = beeps.back().at(1).value<std::uint32_t>() + delay;
    w.spacePressed();
  }
  EXPECT_TRUE(w.calibration().finished());
  EXPECT_EQ(w.calibration().trialsDone(), CalibrationTrials);
  // The latency counts from the start of the beep: the median delay (120) and the beep.
  const double median = 120.0 + beepMs;
  recorder().record().finishWrites();
  const auto saved = recorder().record().reader()->latestCalibration();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->medianMs, median);
  EXPECT_EQ(saved->trials, CalibrationTrials);
  EXPECT_EQ(recorder().record().replaySettings().typingLatencyMs, median) << "answers graded anew with it";
  EXPECT_FALSE(w.waitTimer().isActive());
  EXPECT_NE(capture->output.size(), 0u);
}

// A learner who types what they hear about 300 ms after the last tone, except the first time a
// character is asked: then the answer time runs out, and it is taught and asked again.
class Session : public Review {
protected:
  struct Asked {
    QChar character;
    bool introduced = false;
    std::optional<double> snrDb;
  };
  void answerRight(DailyPracticeWindow& w, QChar c) {
    clock.advance(300);
    w.keyTyped(c);
    EXPECT_TRUE(w.showTimer().isActive());
    clock.advance(ShowAnswerMs);
    w.showTimer().stop();
    w.showElapsed();
  }
  std::vector<Asked> practise(int day) {
    wall = Start + day * DayMs;
    auto& w = daily();
    std::vector<Asked> asked;
    w.startClicked();
    while (w.running()) {
      const auto item = w.currentItem();
      if (!item)
        break;
      if (item->introduce) {
        asked.push_back({item->character, true, std::nullopt});
        const QChar introduced = item->character; // the next may be another introduction
        play(w.player(), [&] {
          return !w.currentItem() || !w.currentItem()->introduce || w.currentItem()->character != introduced;
        });
        continue;
      }
      asked.push_back({item->character, false, item->snrDb});
      play(w.player(), [&] { return w.answerTimer().isActive(); });
      if (missed_.insert(item->character).second) {
        clock.advance(DailyAnswerMs);
        w.answerTimeUp();
        EXPECT_FALSE(w.showTimer().isActive()) << "taught first";
        play(w.player(), [&] { return w.answerTimer().isActive(); });
        EXPECT_EQ(w.currentItem(), item) << "then asked again";
      }
      answerRight(w, item->character);
    }
    return asked;
  }
  // Two characters of the order answered right and fast on days 0, 3, 10 and 25, a third on
  // day 25 only: on day 26 all are known, the first two long enough to be hardened.
  void knownForAWhile() {
    const QString order = tester().CharOrder;
    record::RecordStore store(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(store.open());
    const auto session = store.beginSession({});
    ASSERT_TRUE(session);
    std::vector<record::AnswerRecord> history;
    const auto answer = [&](int day, QChar c, int i) {
      record::AnswerRecord a;
      a.sessionId = *session;
      a.atMs = Start + day * DayMs + i * 3000;
      a.day = record::dayOf(a.atMs);
      a.sent = c;
      a.typed = c;
      a.correct = true;
      a.reactionMs = 400;
      a.charWpm = 12;
      a.source = QStringLiteral("review");
      history.push_back(a);
    };
    for (const int day : {0, 3, 10, 25})
      for (int i = 0; i < 2 * KnownRightAnswers; ++i)
        answer(day, order.at(i % 2), i);
    for (int i = 0; i < KnownRightAnswers; ++i)
      answer(25, order.at(2), 100 + i);
    ASSERT_TRUE(store.addAnswers(history));
  }
  std::set<QChar> missed_;
  // The characters due at the start of `day`, lowest recall first (in the order's order
  // where recall is the same).
  std::vector<QChar> dueOn(int day) {
    const QDate date = record::dateOfDay(record::dayOf(Start + day * DayMs + clock.now));
    std::vector<std::tuple<double, qsizetype, QChar>> due;
    for (const auto& m : recorder().record().memories())
      if (recallOn(m.clean, date) < TargetRecall)
        due.emplace_back(recallOn(m.clean, date), tester().CharOrder.indexOf(m.character), m.character);
    std::sort(due.begin(), due.end());
    std::vector<QChar> chars;
    for (const auto& d : due)
      chars.push_back(std::get<2>(d));
    return chars;
  }
};

TEST_F(Session, ThreeDaysOfDailyPractice) {
  const QString order = tester().CharOrder;
  // Day 1, at 15 wpm: nothing met yet: the order's first two characters are introduced, then
  // asked.
  tester().SpeedScrollBar->setValue(15); // the character speed
  const auto day1 = practise(0);
  ASSERT_GE(day1.size(), 20u);
  EXPECT_TRUE(day1[0].introduced);
  EXPECT_EQ(day1[0].character, order.at(0));
  EXPECT_TRUE(day1[1].introduced); // of the next few, the one least like the first
  EXPECT_TRUE(order.mid(1, NewCharacterLookahead).contains(day1[1].character));
  EXPECT_EQ(day1[2].character, order.at(0));
  EXPECT_FALSE(day1[2].introduced);
  std::set<QChar> introduced, answered;
  for (const auto& a : day1)
    (a.introduced ? introduced : answered).insert(a.character);
  EXPECT_GE(introduced.size(), 3u) << "a new character once the first two are answered accurately";
  auto* summary = daily().summaryWindow();
  ASSERT_TRUE(summary);
  EXPECT_TRUE(summary->isVisible());
  EXPECT_EQ(summary->reviewedTable()->rowCount(), static_cast<int>(answered.size()));
  EXPECT_TRUE(summary->lines()->text().contains(QStringLiteral("Days practised in a row: 1")));

  // The next day, and again after a week away (long enough for what was learnt to fall due
  // whatever the planner chose the day before): what is due comes first, the lowest recall
  // first, at the speed the learner has set in the main window, as the window says.
  for (const int day : {1, 10}) {
    SCOPED_TRACE(day);
    tester().SpeedScrollBar->setValue(12);
    const auto due = dueOn(day);
    ASSERT_FALSE(due.empty()) << "what was missed or learnt before is due";
    const auto asked = practise(day);
    EXPECT_EQ(tester().SpeedScrollBar->value(), 12) << "left as the learner set it";
    EXPECT_TRUE(daily().findChild<QLabel*>(QStringLiteral("DailyPracticeSpeed"))->text().startsWith(
        QStringLiteral("Speed: 12 wpm")));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].character, due[0]);
    EXPECT_FALSE(asked[0].introduced);
  }
  EXPECT_TRUE(summary->lines()->text().contains(QStringLiteral("Days practised in a row: 1")))
      << "days missed before the last";
  EXPECT_FALSE(summary->lines()->text().contains(QStringLiteral("last session: none")));
  EXPECT_TRUE(summary->lines()->text().contains(QStringLiteral(" of 40")));
  EXPECT_EQ(query("SELECT DISTINCT char_wpm FROM answers ORDER BY char_wpm"),
            (QStringList{QStringLiteral("12.0"), QStringLiteral("15.0")}));

  // Every answer is in the record as Daily Practice's, and the memory cache kept answer by
  // answer is what a rebuild from the record gives.
  EXPECT_EQ(query("SELECT DISTINCT source FROM answers"), QStringList{QStringLiteral("review")});
  EXPECT_EQ(query("SELECT COUNT(DISTINCT day) FROM answers"), QStringList{QStringLiteral("3")});
  EXPECT_EQ(query("SELECT source, COUNT(*), COUNT(ended_ms) FROM sessions GROUP BY source"),
            QStringList{QStringLiteral("review|3|3")});
  const QStringList kept = query("SELECT * FROM character_memory ORDER BY character, band");
  ASSERT_FALSE(kept.isEmpty());
  {
    record::RecordStore store(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(store.open());
    ASSERT_TRUE(record::rebuildCharacterMemory(store));
  }
  EXPECT_EQ(query("SELECT * FROM character_memory ORDER BY character, band"), kept);
  EXPECT_FALSE(sound().practising()) << "the band's noise stops with the session";
}

// A new character is played several times, each play followed by its spoken name through
// the same output; the session goes on once the last name has sounded.
TEST_F(Review, ANewCharacterIsPlayedEachTimeWithItsNameSpoken) {
  const QChar first = tester().CharOrder.at(0);
  auto& w = daily(); // the names are made while the window waits for Start
  QSignalSpy settled(&speech::spokenNames(), &speech::SpeechSynth::settled);
  if (speech::spokenNames().busy()) {
    ASSERT_TRUE(settled.wait(10000));
  }
  std::vector<std::int16_t> name = speech::speakName(first);
  if (name.empty())
    GTEST_SKIP() << "espeak-ng cannot speak here: " << speech::spokenNames().error().toStdString();
  // The session goes on once the name's last sound has played, maybe before its trailing silence.
  while (!name.empty() && name.back() == 0)
    name.pop_back();
  w.startClicked();
  ASSERT_TRUE(w.currentItem() && w.currentItem()->introduce);
  play(w.player(), [&] { return !w.currentItem()->introduce; });

  const auto& out = capture->output;
  std::vector<std::size_t> spokenAt;
  for (auto at = out.begin(); (at = std::search(at, out.end(), name.begin(), name.end())) != out.end(); ++at)
    spokenAt.push_back(static_cast<std::size_t>(at - out.begin()));
  ASSERT_EQ(spokenAt.size(), static_cast<std::size_t>(IntroducePlays)) << "the name, sample for sample";
  // Before each name, the character's tones (and nothing of the name's own sound after it).
  std::size_t from = 0;
  for (const std::size_t at : spokenAt) {
    EXPECT_TRUE(std::any_of(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(at),
                            [](std::int16_t v) { return v != 0; }))
        << "Morse before the name at sample " << at;
    from = at + name.size();
  }
  EXPECT_TRUE(w.currentItem() && w.currentItem()->character == first) << "then it is asked";
}

// A synthesiser that never answers holds nothing up: the new character is played without its
// name, the session goes on, and the status line says why once the time limit has passed.
TEST_F(Review, ANewCharacterIsPlayedWithoutItsNameWhenSpeechNeverAnswers) {
  const test::StandInSpeech stopped(test::StoppedSpeech);
  auto& names = speech::spokenNames();
  const QString program = names.program();
  names.setProgram(stopped.path());
  auto& w = daily();
  w.startClicked();
  ASSERT_TRUE(w.currentItem() && w.currentItem()->introduce);
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("DailyPracticeName"))->text(), characterName(w.currentItem()->character));
  play(w.player(), [&] { return !w.currentItem()->introduce; });
  ASSERT_TRUE(names.busy());
  names.timeUp();
  const QString said = QStringLiteral("Character names are shown, not spoken: "
                                      "the speech synthesiser did not answer within 5 s");
  EXPECT_EQ(tester().StatusText(), said);
  tester().SetStatusText({});
  names.prepare(QStringLiteral("xyz"));
  names.timeUp();
  EXPECT_TRUE(tester().StatusText().isEmpty()) << "told once";
  // The window answers: a key is judged.
  w.keyTyped(w.currentItem()->character);
  EXPECT_TRUE(w.showTimer().isActive()) << "the answer is shown";
  names.setProgram(program);
}

// Closing the main window in the middle of a session ends the program with the practice
// windows stopped and gone while the sound engine is still there.
TEST_F(Review, PracticeWindowsGoBeforeTheSoundEngineAtExit) {
  auto& w = daily();
  w.speakName = nullptr;
  w.startClicked();
  // Mid-character: the output holds part of it.
  for (int i = 0; i < 5; ++i) {
    w.player().feed();
    capture->playFor(10);
  }
  ASSERT_FALSE(w.player().idle());
  tester().findChild<QAction*>(QStringLiteral("CopyPracticeMenuItem"))->trigger();
  tester().findChild<QAction*>(QStringLiteral("SendingPracticeMenuItem"))->trigger();
  std::vector<QString> goneWithoutEngine;
  for (QWidget* window : {static_cast<QWidget*>(&w), tester().findChild<QWidget*>(QStringLiteral("CopyPracticeWindow")),
                          tester().findChild<QWidget*>(QStringLiteral("SendingPracticeWindow"))}) {
    ASSERT_TRUE(window);
    QObject::connect(window, &QObject::destroyed, [&goneWithoutEngine, name = window->objectName()] {
      if (!frmSoundUnit)
        goneWithoutEngine.push_back(name);
    });
  }
  tester().close();
  DestroyWindowSet();
  EXPECT_TRUE(goneWithoutEngine.empty()) << goneWithoutEngine.front().toStdString();
  EXPECT_EQ(queryRecord(QString::fromLatin1(record::RecordFileName),
                        "SELECT COUNT(ended_ms) FROM sessions WHERE source = 'review'"),
            QStringList{QStringLiteral("1")})
      << "the session is closed in the record";
}

// Characters known clean for over a week are heard in noise at their step, each item in the
// noise the planner gives it: the band is set back after each, and the answer records the
// noise it was heard in.
TEST_F(Session, HardeningPlaysOneCharacterAtATimeInNoise) {
  const QString order = tester().CharOrder;
  knownForAWhile();
  const int today = 26;
  wall = Start + today * DayMs;
  const QDate date = record::dateOfDay(record::dayOf(wall));
  const auto& memories = recorder().record().memories();
  ASSERT_EQ(memories.size(), 3u);
  for (const auto& m : memories) {
    ASSERT_TRUE(isKnown(m.clean, date)) << int{m.character.unicode()};
    EXPECT_EQ(hardeningSnr(m, date), m.character == order.at(2) ? std::nullopt : std::optional<double>(20.0));
  }
  const ConditionSettings clean = liveConditions().settings();
  ASSERT_FALSE(clean.noise);

  auto& w = daily();
  w.findChild<QCheckBox*>(QStringLiteral("DailyPracticeHarden"))->setChecked(true);
  w.startClicked();
  std::vector<std::optional<double>> heardIn;
  QString asked;
  for (int i = 0; i < 6 && w.running(); ++i) {
    const auto item = w.currentItem();
    ASSERT_TRUE(item);
    ASSERT_FALSE(item->introduce);
    asked += item->character;
    play(w.player(), [&] { return w.answerTimer().isActive(); });
    EXPECT_EQ(w.answerTimer().interval(), DailyAnswerMs) << "in noise, the whole answer time";
    const ConditionSettings now = liveConditions().heard();
    heardIn.push_back(now.noise ? std::optional<double>(now.snrDb) : std::nullopt);
    EXPECT_EQ(heardIn.back(), item->snrDb);
    clock.advance(400);
    w.keyTyped(item->character);
    EXPECT_EQ(liveConditions().heard(), clean) << "set back after the answer";
    clock.advance(ShowAnswerMs);
    w.showTimer().stop();
    w.showElapsed();
  }
  w.stopClicked();
  EXPECT_EQ(heardIn.front(), 20.0);
  EXPECT_TRUE(asked.contains(order.at(2)))
      << "the known one between them, as the planner pairs it: " << asked.toStdString();
  const auto inNoise = query("SELECT sent, snr_db FROM answers WHERE snr_db IS NOT NULL");
  EXPECT_EQ(inNoise.size(), std::count(heardIn.begin(), heardIn.end(), std::optional<double>(20.0)));
  EXPECT_TRUE(inNoise.front().endsWith(QStringLiteral("|20.0")));
}

// The answer time shrinks as a character is recognised faster: for the three known ones,
// recognised in 1.5 dits, 250 ms to type, four times 150 ms and a second to spare; the whole
// time for a new one.
TEST_F(Session, TheAnswerTimeShrinksWithRecognition) {
  const QString order = tester().CharOrder;
  knownForAWhile();
  wall = Start + 26 * DayMs;
  auto& w = daily();
  w.speakName = nullptr;
  w.startClicked();
  std::map<QChar, int> firstTime;
  for (int i = 0; i < 16 && w.running(); ++i) {
    const auto item = w.currentItem();
    ASSERT_TRUE(item);
    if (item->introduce) {
      play(w.player(), [&] { return !w.currentItem()->introduce; });
      continue;
    }
    play(w.player(), [&] { return w.answerTimer().isActive(); });
    firstTime.emplace(item->character, w.answerTimer().interval());
    answerRight(w, item->character);
  }
  w.stopClicked();
  int known = 0;
  for (const auto& [c, ms] : firstTime) {
    const bool wasKnown = order.indexOf(c) < 3;
    known += wasKnown;
    EXPECT_EQ(ms, wasKnown ? 1850 : DailyAnswerMs) << c.toLatin1();
  }
  EXPECT_GT(known, 0);
  EXPECT_LT(known, static_cast<int>(firstTime.size()));
}

// The learner's own confusions from the record choose the contrast: the first hardened
// character taken three times for the second (in the drill, after the day's reviews) is
// followed by the second, not by the third that listeners new to Morse find likelier.
TEST_F(Session, TheRecordedConfusionsChooseTheContrast) {
  const QString order = tester().CharOrder;
  knownForAWhile();
  ASSERT_GT(priorSimilarity(order.at(0), order.at(2)), priorSimilarity(order.at(0), order.at(1)));
  {
    record::RecordStore store(QString::fromLatin1(record::RecordFileName));
    ASSERT_TRUE(store.open());
    const auto session = store.beginSession({});
    std::vector<record::AnswerRecord> mistakes(3);
    for (int i = 0; i < 3; ++i) {
      auto& a = mistakes[static_cast<std::size_t>(i)];
      a.sessionId = *session;
      a.atMs = Start + 25 * DayMs + 3'600'000 + i * 3000;
      a.day = record::dayOf(a.atMs);
      a.sent = order.at(0);
      a.typed = order.at(1).toUpper();
      a.reactionMs = 400;
      a.charWpm = 12;
    }
    ASSERT_TRUE(store.addAnswers(mistakes));
  }
  wall = Start + 26 * DayMs;
  auto& w = daily();
  w.speakName = nullptr;
  w.findChild<QCheckBox*>(QStringLiteral("DailyPracticeHarden"))->setChecked(true);
  w.startClicked();
  ASSERT_EQ(w.currentItem()->character, order.at(0));
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  answerRight(w, order.at(0));
  EXPECT_EQ(w.currentItem()->character, order.at(1));
  w.stopClicked();
}

// The learner's own band conditions during a hardening item: the Conditions window shows them,
// not the item's noise; a change made then is kept, saved alone, and outlives the item.
TEST_F(Session, TheLearnersConditionsStayTheirsDuringHardening) {
  knownForAWhile();
  wall = Start + 26 * DayMs;
  auto& w = daily();
  w.speakName = nullptr;
  w.findChild<QCheckBox*>(QStringLiteral("DailyPracticeHarden"))->setChecked(true);
  w.startClicked();
  ASSERT_TRUE(w.currentItem() && w.currentItem()->snrDb);
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  ASSERT_TRUE(liveConditions().heard().noise) << "the item is heard in noise";
  const auto indicator = [&] { return tester().findChild<QLabel*>(QStringLiteral("ConditionsIndicator")); };

  tester().findChild<QAction*>(QStringLiteral("ConditionsMenuItem"))->trigger();
  auto* noise = tester().findChild<QCheckBox*>(QStringLiteral("NoiseOn"));
  ASSERT_TRUE(noise);
  EXPECT_FALSE(noise->isChecked()) << "the learner's own settings are shown";
  EXPECT_TRUE(!indicator() || indicator()->isHidden());
  tester().findChild<QCheckBox*>(QStringLiteral("FadingOn"))->click();
  const ConditionSettings saved = LoadConditions(QDir::current().filePath(ConditionsFileName));
  EXPECT_TRUE(saved.fading);
  EXPECT_FALSE(saved.noise) << "nothing of the item's noise is saved";
  EXPECT_TRUE(liveConditions().heard().noise && liveConditions().heard().fading) << "heard at once, in the noise";
  ASSERT_TRUE(indicator());
  EXPECT_FALSE(indicator()->isHidden()) << "the learner chose fading";

  clock.advance(400);
  w.keyTyped(w.currentItem()->character);
  EXPECT_TRUE(liveConditions().heard().fading && !liveConditions().heard().noise) << "the learner's change stays";
  w.stopClicked();
  EXPECT_EQ(liveConditions().settings().noise, false);
  EXPECT_EQ(liveConditions().settings().fading, true);
  EXPECT_EQ(liveConditions().heard(), liveConditions().settings());
  EXPECT_EQ(LoadConditions(QDir::current().filePath(ConditionsFileName)), liveConditions().settings());
  liveConditions().setSettings(ConditionSettings{});
}

// A name the test can find in the output, in place of speech.
std::vector<std::int16_t> fakeName(QChar) {
  return std::vector<std::int16_t>(600, 1234);
}

// After a wrong key: the key typed is played, then the right one and its name, "you typed"
// shown, and the right one asked again.
TEST_F(Session, AWrongKeyTeaches) {
  auto& w = daily();
  w.speakName = fakeName;
  w.startClicked();
  while (w.currentItem() && w.currentItem()->introduce)
    play(w.player(), [&] { return !w.currentItem()->introduce; });
  const auto item = w.currentItem();
  ASSERT_TRUE(item);
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  const QChar typed = item->character == QLatin1Char('2') ? QLatin1Char('3') : QLatin1Char('2');
  const std::size_t heard = capture->output.size();
  clock.advance(500);
  w.keyTyped(typed);
  auto* status = w.findChild<QLabel*>(QStringLiteral("DailyPracticeStatus"));
  EXPECT_EQ(status->text(), QStringLiteral("You typed %1; it was %2.").arg(typed, characterName(item->character)));
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("DailyPracticeCharacter"))->text(), item->character.toUpper());
  EXPECT_FALSE(w.showTimer().isActive());
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  EXPECT_EQ(w.currentItem(), item) << "asked again";
  EXPECT_TRUE(status->text().startsWith(QStringLiteral("Once more")));

  // The lesson back to back as the output played it, then the ask again.
  const auto render = [&](QChar c) { return sound().renderSamples(c.toUpper().toLatin1()); };
  std::vector<std::int16_t> lesson;
  for (const auto& part : {render(typed), render(QLatin1Char(' ')), render(item->character), fakeName(QChar())})
    lesson.insert(lesson.end(), part.begin(), part.end());
  const auto& out = capture->output;
  const auto taught = std::search(out.begin() + static_cast<std::ptrdiff_t>(heard), out.end(), lesson.begin(), lesson.end());
  ASSERT_NE(taught, out.end());
  const auto again = render(item->character);
  EXPECT_NE(std::search(taught + static_cast<std::ptrdiff_t>(lesson.size()), out.end(), again.begin(),
                        again.begin() + static_cast<std::ptrdiff_t>(again.size() / 2)),
            out.end());

  clock.advance(300);
  w.keyTyped(item->character);
  EXPECT_TRUE(w.showTimer().isActive());

  // Space: not known. Taught at once and recorded as a time-out, not as a key mistaken.
  clock.advance(ShowAnswerMs);
  w.showTimer().stop();
  w.showElapsed();
  while (w.currentItem()->introduce)
    play(w.player(), [&] { return !w.currentItem()->introduce; });
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  const QChar next = w.currentItem()->character;
  w.show();
  QTest::keyClick(&w, Qt::Key_Space);
  EXPECT_EQ(status->text(), QStringLiteral("It was %1.").arg(characterName(next)));
  EXPECT_FALSE(w.answerTimer().isActive());
  EXPECT_EQ(query("SELECT COALESCE(typed, '-'), correct, timed_out FROM answers ORDER BY id"),
            (QStringList{QString(typed) + QStringLiteral("|0|0"), QString(item->character) + QStringLiteral("|1|0"),
                         QStringLiteral("-|0|1")}));
  w.stopClicked();
}

// The session says what goes on: time left, items done and right, how far the character is
// from known, "Stopped" after Stop; a session of wrong answers is a last session all the same.
TEST_F(Session, TheSessionSaysWhatGoesOn) {
  auto& w = daily();
  w.speakName = nullptr;
  auto* status = w.findChild<QLabel*>(QStringLiteral("DailyPracticeStatus"));
  auto* progress = w.findChild<QLabel*>(QStringLiteral("DailyPracticeProgress"));
  auto* known = w.findChild<QLabel*>(QStringLiteral("DailyPracticeKnown"));
  EXPECT_EQ(known->text(), QStringLiteral("Characters known: 0 of 40"));
  w.startClicked();
  EXPECT_TRUE(progress->text().startsWith(QStringLiteral("Time left 5:00 · 0 done, 0 right"))) << progress->text().toStdString();
  EXPECT_TRUE(w.progressTimer().isActive());
  // Every answer wrong, then Stop after 15 s.
  for (int i = 0; i < 2; ++i) {
    while (w.currentItem() && w.currentItem()->introduce)
      play(w.player(), [&] { return !w.currentItem()->introduce; });
    play(w.player(), [&] { return w.answerTimer().isActive(); });
    clock.advance(DailyAnswerMs);
    w.answerTimeUp();
    play(w.player(), [&] { return w.answerTimer().isActive(); }); // taught, asked again
  }
  EXPECT_TRUE(progress->text().endsWith(QStringLiteral("· 2 done, 0 right"))) << progress->text().toStdString();
  // Every answer so far wrong: none of them right, and no recognition time to show.
  EXPECT_TRUE(known->text().contains(QRegularExpression(QStringLiteral(": 0 of [1-9][0-9]* right; known within "))))
      << known->text().toStdString();
  EXPECT_TRUE(known->text().endsWith(QStringLiteral("Characters known: 0 of 40")));
  w.stopClicked();
  EXPECT_EQ(status->text(), QStringLiteral("Stopped. Press Start to practise more."));

  // The next day, a right answer and the time runs out.
  wall = Start + DayMs;
  w.startClicked();
  while (w.currentItem() && w.currentItem()->introduce)
    play(w.player(), [&] { return !w.currentItem()->introduce; });
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  clock.advance(5 * 60'000);
  answerRight(w, w.currentItem()->character);
  EXPECT_FALSE(w.running());
  EXPECT_EQ(status->text(), QStringLiteral("Done for today. Press Start to practise more."));
  const QString lines = w.summaryWindow()->lines()->text();
  EXPECT_TRUE(lines.contains(QStringLiteral("(last session: no right answers)"))) << lines.toStdString();
}

// A pause stops the sound, the answer time and the session's clock; going on plays the item
// again. The button and Ctrl+P both do it.
TEST_F(Session, APauseKey) {
  auto& w = daily();
  w.speakName = nullptr;
  w.show();
  w.startClicked();
  while (w.currentItem() && w.currentItem()->introduce)
    play(w.player(), [&] { return !w.currentItem()->introduce; });
  const auto item = w.currentItem();
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
  ASSERT_TRUE(w.run()->paused());
  auto* pause = w.findChild<QPushButton*>(QStringLiteral("DailyPracticePause"));
  EXPECT_EQ(pause->text(), QStringLiteral("&Resume"));
  EXPECT_FALSE(w.answerTimer().isActive());
  EXPECT_FALSE(sound().practising()) << "the band rests too";
  const auto left = w.run()->msLeft(clock.now);
  clock.advance(10 * 60'000);
  QTest::keyClick(&w, Qt::Key_K);
  EXPECT_EQ(w.run()->itemsDone(), 0) << "no answers while paused";
  EXPECT_EQ(w.run()->msLeft(clock.now), left);

  const std::size_t before = capture->output.size();
  pause->click();
  EXPECT_FALSE(w.run()->paused());
  EXPECT_TRUE(sound().practising());
  play(w.player(), [&] { return w.answerTimer().isActive(); });
  EXPECT_EQ(w.currentItem(), item);
  EXPECT_GT(capture->output.size(), before + sound().renderSamples(item->character.toUpper().toLatin1()).size() / 2)
      << "played again";
  answerRight(w, item->character);
  EXPECT_EQ(w.run()->itemsRight(), 1);
  EXPECT_GT(w.run()->msLeft(clock.now), 4 * 60'000u);
  w.stopClicked();
}

// The order followed in Daily Practice is the record's, whatever the main window's radio
// button says after a restart; changing it here is asked first and kept.
TEST_F(Session, TheOrderChosenIsKeptOverARestart) {
  tester().SetLernoMethodIndex(1); // Koch
  const QString koch = tester().KochOrder;
  const QString varden = tester().VardenOrder;
  const auto day1 = practise(0);
  ASSERT_FALSE(day1.empty());
  EXPECT_EQ(day1.front().character, koch.at(0));

  DestroyWindowSet();
  CreateWindowSet();
  showMainWindow();
  useTwelveWpmLengths();
  recorder().record().wallClock = [this] { return wall + static_cast<std::int64_t>(clock.now); };
  ASSERT_EQ(tester().LernoMethodIndex(), 0) << "the main window starts on Varden";
  wall = Start + DayMs;
  auto& w = daily();
  w.speakName = nullptr;
  w.show();
  EXPECT_EQ(w.findChild<QLabel*>(QStringLiteral("DailyPracticeOrder"))->text(), QStringLiteral("Order: Koch"));
  const auto day2 = practise(1);
  std::set<QChar> met;
  for (const auto& a : day1)
    met.insert(a.character);
  for (const auto& a : day2)
    met.insert(a.character);
  // The Koch order's first characters, give or take the few a near neighbour lets pass.
  for (const QChar c : met)
    EXPECT_LT(koch.indexOf(c), static_cast<qsizetype>(met.size()) + NewCharacterLookahead - 1)
        << "in the Koch order: " << c.toLatin1();

  // Asked, and refused: nothing changes; accepted: the next session follows Varden.
  dialogs.confirmAnswer = false;
  w.findChild<QPushButton*>(QStringLiteral("DailyPracticeChangeOrder"))->click();
  ASSERT_EQ(dialogs.confirmations.size(), 1);
  EXPECT_TRUE(dialogs.confirmations[0].contains(QStringLiteral("stay in your practice")));
  EXPECT_EQ(w.method(), QStringLiteral("Koch"));
  dialogs.confirmAnswer = true;
  w.findChild<QPushButton*>(QStringLiteral("DailyPracticeChangeOrder"))->click();
  EXPECT_EQ(w.method(), QStringLiteral("Varden"));
  // Kept when the program closes before another session starts.
  DestroyWindowSet();
  CreateWindowSet();
  showMainWindow();
  useTwelveWpmLengths();
  recorder().record().wallClock = [this] { return wall + static_cast<std::int64_t>(clock.now); };
  tester().SetLernoMethodIndex(1);
  auto& reopened = daily();
  reopened.show();
  EXPECT_EQ(reopened.method(), QStringLiteral("Varden"));
  practise(2);
  // The change is a session without answers.
  EXPECT_EQ(query("SELECT method, (SELECT COUNT(*) FROM answers WHERE session_id = sessions.id) > 0 "
                  "FROM sessions WHERE source = 'review' ORDER BY id"),
            (QStringList{QStringLiteral("Koch|1"), QStringLiteral("Koch|1"), QStringLiteral("Varden|0"),
                         QStringLiteral("Varden|1")}));
  EXPECT_TRUE(dialogs.confirmations[1].contains(QStringLiteral("Varden order, %1 first").arg(varden.at(0).toUpper())))
      << dialogs.confirmations[1].toStdString();
}

} // namespace
} // namespace lerno::test
