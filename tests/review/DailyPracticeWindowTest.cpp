// Typing calibration and Daily Practice driven through their handlers, over the capture
// output and the manual clock, with the record in the temporary working folder.
#include "review/DailyPracticeWindow.h"
#include "app/WindowSet.h"
#include "conditions/LiveConditions.h"
#include "record/DrillRecorder.h"
#include "record/MemoryCache.h"
#include "record/QueryRecord.h"
#include "review/CalibrationWindow.h"
#include "sound/AudioFormat.h"
#include "sound/ToneSynth.h"
#include "speech/SpeechSynth.h"
#include "support/AppFixture.h"
#include "timing/ListeningControls.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableWidget>
#include <algorithm>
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
    recorder().wallClock = [this] { return wall + static_cast<std::int64_t>(clock.now); };
  }
  record::DrillRecorder& recorder() { return *tester().LearningRecord; }
  // The window, opened from its menu item.
  template <class Window> Window& window(const char* menuItem) {
    if (!tester().findChild<Window*>())
      tester().findChild<QAction*>(QLatin1String(menuItem))->trigger();
    return *tester().findChild<Window*>();
  }
  DailyPracticeWindow& daily() { return window<DailyPracticeWindow>("DailyPracticeMenuItem"); }
  // The device plays (and the clock runs) in 10 ms steps, each followed by the player's timer.
  void play(NonBlockingPlayer& player, const std::function<bool()>& until) {
    for (int step = 0; step < 10000 && !until(); ++step) {
      player.feed();
      capture->playFor(10);
    }
    ASSERT_TRUE(until());
  }
  QStringList query(const char* sql) {
    recorder().finishWrites();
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
  recorder().finishWrites();
  const auto saved = recorder().reader()->latestCalibration();
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->medianMs, median);
  EXPECT_EQ(saved->trials, CalibrationTrials);
  EXPECT_EQ(recorder().replaySettings().typingLatencyMs, median) << "answers graded anew with it";
  EXPECT_FALSE(w.waitTimer().isActive());
  EXPECT_NE(capture->output.size(), 0u);
}

// A learner who types what they hear about 300 ms after the last tone, except the first time a
// character is asked: then the answer time runs out.
class Session : public Review {
protected:
  struct Asked {
    QChar character;
    bool introduced = false;
    std::optional<double> snrDb;
  };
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
      } else {
        clock.advance(300);
        w.keyTyped(item->character);
      }
      EXPECT_TRUE(w.showTimer().isActive());
      clock.advance(ShowAnswerMs);
      w.showTimer().stop();
      w.showElapsed();
    }
    return asked;
  }
  // The characters due at the start of `day`, lowest recall first (in the order's order
  // where recall is the same).
  std::set<QChar> missed_;
  std::vector<QChar> dueOn(int day) {
    const QDate date = record::dateOfDay(record::dayOf(Start + day * DayMs + clock.now));
    std::vector<std::tuple<double, qsizetype, QChar>> due;
    for (const auto& m : recorder().memories())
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
  // first, at the speed last used in Daily Practice whatever the main window was left at.
  for (const int day : {1, 10}) {
    SCOPED_TRACE(day);
    tester().SpeedScrollBar->setValue(12);
    const auto due = dueOn(day);
    ASSERT_FALSE(due.empty()) << "what was missed or learnt before is due";
    const auto asked = practise(day);
    EXPECT_EQ(tester().SpeedScrollBar->value(), 15);
    EXPECT_EQ(ListeningSettingsOf(tester()).charSpeedText, QStringLiteral("15"));
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].character, due[0]);
    EXPECT_FALSE(asked[0].introduced);
  }
  EXPECT_TRUE(summary->lines()->text().contains(QStringLiteral("Days practised in a row: 1")))
      << "days missed before the last";
  EXPECT_FALSE(summary->lines()->text().contains(QStringLiteral("last session: none")));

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
  const std::vector<std::int16_t> name = speech::speakName(first);
  if (name.empty())
    GTEST_SKIP() << "espeak-ng cannot speak here";
  auto& w = daily();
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
  {
    // Two characters answered right and fast on days 0, 3, 10 and 25, a third on day 25 only:
    // known, but not for long enough to be hardened.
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
  const int today = 26;
  wall = Start + today * DayMs;
  const QDate date = record::dateOfDay(record::dayOf(wall));
  const auto& memories = recorder().memories();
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
    const ConditionSettings now = liveConditions().settings();
    heardIn.push_back(now.noise ? std::optional<double>(now.snrDb) : std::nullopt);
    EXPECT_EQ(heardIn.back(), item->snrDb);
    clock.advance(400);
    w.keyTyped(item->character);
    EXPECT_EQ(liveConditions().settings(), clean) << "set back after the answer";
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

} // namespace
} // namespace lerno::test
