/*
 * Drives the speed, synchronise, fast/slow and pitch controls of the shown main window and checks
 * what reaches the sound engine. Each test starts from AppFixture with the window shown.
 * engineLengths reads the four lengths the engine holds, and bars renders both scroll bars with
 * their boxes, so one string comparison covers a whole control state. The table test replays a
 * list of steps on a fresh fixture for each case, then checks that the engine's dit follows the
 * character box. Later tests capture played samples and dialogs to check that a speed change lands
 * between characters and that the note button reports elapsed time.
 */
#include "support/AppFixture.h"
#include "support/PlayedChars.h"
#include "sound/RingFeeder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <functional>

namespace lerno::test {
namespace {

class SpeedHandlers : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
  }
  std::array<int, 4> engineLengths() {
    return {sound().DitLen, sound().DahLen, sound().CharGapLen, sound().WordGapLen};
  }
  // The overall bar and box come first, then the character bar and box, in the order the expected
  // strings use.
  QString bars() {
    TfrmTester& w = tester();
    return QStringLiteral("overall %1 \"%2\", character %3 \"%4\"")
        .arg(w.CSpeedScrollbar->value())
        .arg(w.CSpeedEdit->text())
        .arg(w.SpeedScrollBar->value())
        .arg(w.SpeedEdit->text());
  }
};

TEST_F(SpeedHandlers, FirstShowGivesTheEngineTheStartLengths) {
  EXPECT_EQ(engineLengths(), (std::array<int, 4>{1200, 3600, 2400, 4800}));
  // The character bar stands at 14 while its box, and the speed in use, say 12.
  EXPECT_EQ(bars(), QStringLiteral("overall 12 \"12\", character 14 \"12\""));
  // CharSpeed and DitMs follow the box, not the bar: 1200 / 12 gives 100 ms.
  EXPECT_EQ(tester().CharSpeed, 12.0);
  EXPECT_EQ(tester().DitMs, 100.0);
}

TEST_F(SpeedHandlers, BarsSynchronisationAndModes) {
  using Step = std::function<void(TfrmTester&)>;
  const Step sync = [](TfrmTester& w) { w.btnSynchonise->click(); };
  const Step fast = [](TfrmTester& w) { w.MenuItem6->trigger(); };
  const Step slow = [](TfrmTester& w) { w.MenuItem7->trigger(); };
  const auto overall = [](int p) { return Step([p](TfrmTester& w) { w.CSpeedScrollbar->setValue(p); }); };
  const auto character = [](int p) { return Step([p](TfrmTester& w) { w.SpeedScrollBar->setValue(p); }); };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
  };
  // Fast mode doubles the overall bar, and slow halves it with integer division after clamping to
  // 20: 17 gives 8 and 24 gives 10. Fast at 24 and slow at start change nothing. The expected
  // strings show that synchronising stops both bars at 20 in the normal range, raises the overall
  // bar to 12 when it is below, and lowers it to 35 when it is above.
  const Case cases[] = {
      {"synchronise at start", {sync}, "overall 12 \"12\", character 12 \"12\""},
      {"synchronised character bar to 25", {sync, character(25)}, "overall 20 \"20\", character 20 \"20\""},
      {"synchronised overall bar to 5 after 25", {sync, character(25), overall(5)},
       "overall 12 \"12\", character 12 \"12\""},
      {"synchronised overall bar to 5 from the start", {sync, overall(5)},
       "overall 12 \"12\", character 12 \"12\""},
      {"synchronised slow mode from fast 30", {fast, sync, overall(30), slow},
       "overall 12 \"12\", character 12 \"12\""},
      {"separate bars move alone", {overall(5), character(30)}, "overall 5 \"5\", character 30 \"30\""},
      {"fast mode doubles", {fast}, "overall 24 \"24\", character 14 \"12\""},
      {"slow after fast clamps before halving", {fast, slow}, "overall 10 \"10\", character 14 \"12\""},
      {"slow at fast 17", {fast, overall(17), slow}, "overall 8 \"8\", character 14 \"12\""},
      {"slow at fast 20", {fast, overall(20), slow}, "overall 10 \"10\", character 14 \"12\""},
      {"fast at slow 5", {overall(5), fast}, "overall 12 \"12\", character 14 \"12\""},
      {"fast twice", {fast, fast}, "overall 24 \"24\", character 14 \"12\""},
      {"slow while slow does nothing", {overall(7), slow}, "overall 7 \"7\", character 14 \"12\""},
      {"fast while synchronised moves both", {sync, fast}, "overall 24 \"24\", character 24 \"24\""},
      {"synchronise with the overall bar below the character range", {character(12), overall(5), sync},
       "overall 12 \"12\", character 12 \"12\""},
      {"synchronise with the overall bar above the character range", {fast, character(35), overall(40), sync},
       "overall 35 \"35\", character 35 \"35\""},
      {"synchronise where the character bar stands at start", {overall(14), sync},
       "overall 14 \"14\", character 14 \"14\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // TearDown then SetUp gives each case a fresh fixture and window, since the steps before it
    // leave the bars and mode changed.
    TearDown();
    SetUp();
    for (const Step& step : c.steps)
      step(tester());
    EXPECT_EQ(bars(), QLatin1String(c.expected));
    // Whatever the path, the engine holds what the two boxes say.
    const int ditLen = 14400 / tester().SpeedEdit->text().toInt();
    EXPECT_EQ(sound().DitLen, ditLen);
  }
}

TEST_F(SpeedHandlers, FastAndSlowModeRelabelTheOverallBar) {
  tester().MenuItem6->trigger();
  // Fast mode labels the overall bar 6 to 40 and sets its maximum to 40. Slow mode labels it 3 to
  // 20 and sets its minimum to 3.
  EXPECT_EQ(tester().Label2->text() + QLatin1Char(' ') + tester().Label3->text(), QStringLiteral("6 40"));
  EXPECT_EQ(tester().CSpeedScrollbar->maximum(), 40);
  tester().MenuItem7->trigger();
  EXPECT_EQ(tester().Label2->text() + QLatin1Char(' ') + tester().Label3->text(), QStringLiteral("3 20"));
  EXPECT_EQ(tester().CSpeedScrollbar->minimum(), 3);
}

TEST_F(SpeedHandlers, SynchronisingEqualBarsRecalculatesNothing) {
  tester().SpeedScrollBar->setValue(12);
  sound().DitLen = 1; // a marker that only a recalculation would overwrite
  // Both bars already read 12, so synchronising only flips the mode and the button text and leaves
  // the marker in place.
  tester().btnSynchonise->click();
  EXPECT_TRUE(tester().SpeedsSynchronised);
  EXPECT_EQ(tester().btnSynchonise->text(), QStringLiteral("Separate Speeds"));
  EXPECT_EQ(sound().DitLen, 1);
  tester().btnSynchonise->click();
  EXPECT_FALSE(tester().SpeedsSynchronised);
  EXPECT_EQ(tester().btnSynchonise->text(), QStringLiteral("Synchonise Speeds"));
  EXPECT_EQ(tester().btnSynchonise->accessibleName(), QStringLiteral("Synchronise Speeds")) << "said as spelt";
}

TEST_F(SpeedHandlers, StretchedSpacingFollowsTheOverallBar) {
  tester().SpeedScrollBar->setValue(18);
  tester().CSpeedScrollbar->setValue(5);
  // These match the CalculateSpeed row for 18/5 with compression 0.
  EXPECT_EQ(engineLengths(), (std::array<int, 4>{800, 2400, 18021, 7073}));
}

TEST_F(SpeedHandlers, PitchBarSetsOnlyThePitch) {
  const auto before = engineLengths();
  // The pitch handler writes Frequency and echoes the value into its box without touching the
  // lengths.
  tester().FreqScrollbar->setValue(1000);
  EXPECT_EQ(sound().Frequency, 1000);
  EXPECT_EQ(tester().FreqEdit->text(), QStringLiteral("1000"));
  EXPECT_EQ(engineLengths(), before);
}


TEST_F(SpeedHandlers, ASpeedChangeBetweenCharactersChangesOnlyTheSecond) {
  sound().PlayChar('E');
  tester().SpeedScrollBar->setValue(24); // a dit of 600 samples
  sound().PlayChar('E');
  // Each PlayChar call adds one captured segment, so the bar change falls between the two
  // characters.
  ASSERT_EQ(capture->segments.size(), 2u);
  // E is one tone of a dit plus the rise/fall time, a dit of silence and the gap of two dits.
  EXPECT_EQ(capture->segments[0].size(), 1260u + 1200 + 2400);
  // At 24 words per minute against an overall 12 the gap is stretched: 5936 samples.
  EXPECT_EQ(capture->segments[1].size(), 660u + 600 + 5936);
  // playedChars decodes with the engine's current lengths, so the E played at 12 words per minute
  // reads as an unknown character.
  EXPECT_EQ(playedChars(*capture, sound()), QStringLiteral("?E")); // the first no longer matches
}

TEST_F(SpeedHandlers, PlayNoteReportsTheLengthOfOneSilentCharacter) {
  // The handler plays the characters and reports through an information dialog worded "Time
  // elapsed: N ms".
  tester().btnPlayNoteClick();
  // Three '(' of seven dits each at 12 words per minute: 700 ms apiece, less the part of the
  // last one still queued when PlayChar returns.
  ASSERT_EQ(dialogs.informations.size(), 1);
  const QStringList words = dialogs.informations[0].split(u' ');
  ASSERT_EQ(words.size(), 4);
  EXPECT_EQ(words[0] + u' ' + words[1] + u' ' + words[3], QStringLiteral("Time elapsed: ms"));
  // QueuedSilence is in samples. Dividing it by 12 samples per millisecond and by the three
  // characters gives the largest shortfall per character, plus 1 ms for rounding.
  EXPECT_NEAR(words[2].toInt(), 700, QueuedSilence / 12 / 3 + 1);
}

} // namespace
} // namespace lerno::test
