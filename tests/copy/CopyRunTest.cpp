#include "copy/CopyRun.h"
#include "copy/PersonalBest.h"

#include "support/QtPrinters.h"

#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lerno {
namespace {

using Phase = CopyRun::Phase;

// One run scripted step by step: what the window tells it at which tick, and what it says.
TEST(CopyRun, TakesEachItemThroughPlayingAnsweringAndThePause) {
  enum Step { Heard, Repeat, Wait, Submit, Next };
  const struct {
    Step step;
    std::uint32_t tick;
    const char* typed;
    Phase phase;       // after the step
    bool answerTimeUp; // at the step's tick + 1
    bool nextItemDue;  // at the step's tick + 1
    int index;
  } steps[] = {
      // K1A: answered in time with a repeat; the repeat restarts the answer time.
      {Heard, 1000, "", Phase::Answering, false, false, 0},
      {Repeat, 5000, "", Phase::Playing, false, false, 0},
      {Heard, 5500, "", Phase::Answering, false, false, 0},
      {Submit, 10400, "k1a", Phase::Between, false, false, 0},
      {Next, 11900, "", Phase::Playing, false, false, 1},
      // DL2XY: typed while it still plays.
      {Submit, 12000, "DL2X", Phase::Between, false, false, 1},
      {Next, 13500, "", Phase::Playing, false, false, 2},
      // G0AAA: the answer time runs out; what is typed by then counts.
      {Heard, 14000, "", Phase::Answering, false, false, 2},
      {Wait, 18999, "", Phase::Answering, true, false, 2},
      {Submit, 19000, "", Phase::Between, false, false, 2},
      {Next, 20500, "", Phase::Finished, false, false, 3},
      {Repeat, 20600, "", Phase::Finished, false, false, 3}, // nothing left to repeat
  };
  CopyRun run({QStringLiteral("K1A"), QStringLiteral("DL2XY"), QStringLiteral("G0AAA")},
              {.answerTimeMs = 5000, .pauseMs = 1500, .startSpeed = {}});
  EXPECT_EQ(run.phase(), Phase::Playing);
  for (const auto& s : steps) {
    SCOPED_TRACE(s.tick);
    switch (s.step) {
    case Heard:
      run.heard(s.tick);
      break;
    case Repeat:
      run.repeat();
      break;
    case Submit:
      run.submit(QString::fromLatin1(s.typed), run.answerTimeUp(s.tick), s.tick);
      break;
    case Wait:
      break;
    case Next:
      EXPECT_TRUE(run.nextItemDue(s.tick));
      EXPECT_FALSE(run.nextItemDue(s.tick - 1));
      run.next();
      break;
    }
    EXPECT_EQ(run.phase(), s.phase);
    EXPECT_EQ(run.index(), s.index);
    EXPECT_EQ(run.answerTimeUp(s.tick + 1), s.answerTimeUp);
    EXPECT_EQ(run.nextItemDue(s.tick + 1), s.nextItemDue);
  }
  ASSERT_EQ(run.results().size(), 3u);
  const auto& r = run.results();
  EXPECT_EQ(r[0].repeats, 1);
  EXPECT_DOUBLE_EQ(r[0].score, 100.0);
  EXPECT_FALSE(r[0].timedOut);
  EXPECT_EQ(r[1].repeats, 0) << "repeats are counted per item";
  EXPECT_DOUBLE_EQ(r[1].score, 80.0);
  EXPECT_TRUE(r[2].timedOut);
  EXPECT_DOUBLE_EQ(r[2].score, 0.0);
  EXPECT_DOUBLE_EQ(run.score(), 100.0 * (1.0 - 6.0 / 13.0)) << "distances over lengths of the whole run";
  EXPECT_TRUE(run.item().isEmpty());
}

// Paused, the item under way may still be handed in, but its answer time stands and no next
// item comes, however long the learner is away.
TEST(CopyRun, PauseHoldsTheRunBetweenItems) {
  CopyRun run({QStringLiteral("K1A"), QStringLiteral("DL2XY")}, {.answerTimeMs = 5000, .pauseMs = 1500, .startSpeed = {}});
  run.heard(1000);
  run.pause();
  EXPECT_FALSE(run.answerTimeUp(100000));
  run.submit(QStringLiteral("K1A"), false, 100000);
  EXPECT_FALSE(run.nextItemDue(10000000));
  run.resume(10000000);
  EXPECT_FALSE(run.paused());
  EXPECT_TRUE(run.nextItemDue(10000000)) << "the next item at once";
  run.next();
  ASSERT_EQ(run.index(), 1);
  // Paused while heard: the whole answer time again from the resume.
  run.heard(10001000);
  run.pause();
  run.resume(10100000);
  EXPECT_FALSE(run.answerTimeUp(10104999));
  EXPECT_TRUE(run.answerTimeUp(10105000));
  run.submit({}, true, 10105000);
  run.next();
  run.pause();
  EXPECT_FALSE(run.paused()) << "a finished run has nothing to hold";
}

TEST(CopyRun, AnswerTimeOfNoneNeverRunsOutAndTheTickMayWrap) {
  CopyRun unlimited({QStringLiteral("E")}, {.answerTimeMs = 0, .pauseMs = 0, .startSpeed = {}});
  unlimited.heard(0);
  EXPECT_FALSE(unlimited.answerTimeUp(4000000000u));

  CopyRun wrapping({QStringLiteral("E")}, {.answerTimeMs = 1000, .pauseMs = 0, .startSpeed = {}});
  wrapping.heard(0xFFFFFF00u);
  EXPECT_FALSE(wrapping.answerTimeUp(0xFFFFFF00u + 999u));
  EXPECT_TRUE(wrapping.answerTimeUp(0xFFFFFF00u + 1000u));

  CopyRun empty({}, {});
  EXPECT_EQ(empty.phase(), Phase::Finished);
  EXPECT_DOUBLE_EQ(empty.score(), 100.0);
}

TEST(CopyRun, SpeedModeRisesAfterExactCopiesAndFallsAfterMissesToFive) {
  const struct {
    const char* typed;
    int playedAt; // words per minute
    long score;   // after the copy
  } copies[] = {
      {"k1a", 6, 18}, // exact: + 3 characters x 6 wpm, next at 7
      {"K1", 7, 18},  // a miss: back to 6
      {"K1B", 6, 18}, // a wrong one: 5
      {"", 5, 18},    // nothing: stays at 5
      {"K1A", 5, 33}, // exact at 5
  };
  std::vector<QString> items(std::size(copies), QStringLiteral("K1A"));
  CopyRun run(items, {.answerTimeMs = 0, .pauseMs = 0, .startSpeed = 6});
  ASSERT_TRUE(run.speedMode());
  for (const auto& c : copies) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(run.speed(), c.playedAt);
    EXPECT_EQ(run.submit(QString::fromLatin1(c.typed), false, 0).speed, c.playedAt);
    EXPECT_EQ(run.speedScore(), c.score);
    run.next();
  }
  EXPECT_EQ(run.speed(), 6);
  EXPECT_EQ(CopyRun({QStringLiteral("E")}, {.startSpeed = 2}).speed(), CallsignSpeedFloor);
  EXPECT_FALSE(CopyRun({QStringLiteral("E")}, {}).speedMode());
}

TEST(PersonalBest, KeepsOnlyABetterScoreAndSaysHowTheRunCompares) {
  QTemporaryDir dir;
  const QString path = dir.filePath(CopyBestFileName);
  const BestScore words{QStringLiteral("Words"), 80, false};
  const BestScore speed{QStringLiteral("Callsign speed mode"), 340, true};
  const struct {
    BestScore score;
    std::optional<long> before;
    const char* said;
  } runs[] = {
      {words, std::nullopt, "Your first Words run: 80 %, your best so far."},
      {{QStringLiteral("Words"), 92, false}, 80, "A new personal best for Words: 92 % (before: 80 %)."},
      {words, 92, "Your best for Words: 92 %."},
      {speed, std::nullopt, "Your first Callsign speed mode run: speed score 340, your best so far."},
      {{QStringLiteral("Callsign speed mode"), 400, true}, 340,
       "A new personal best for Callsign speed mode: speed score 400 (before: speed score 340)."},
  };
  for (const auto& r : runs) {
    const auto before = KeepBest(path, r.score);
    EXPECT_EQ(before, r.before) << r.said;
    EXPECT_EQ(BestText(r.score, before), QString::fromUtf8(r.said));
  }
  // A value that cannot be read is no best.
  QSettings(path, QSettings::IniFormat).setValue(QStringLiteral("PersonalBest/Sentences"), QStringLiteral("lots"));
  EXPECT_EQ(ReadBest(path, QStringLiteral("Sentences")), std::nullopt);
  EXPECT_EQ(ReadBest(path, QStringLiteral("Words")), 92);
}

TEST(PlayableCopy, UpperCaseWithoutWhatHasNoCode) {
  const struct {
    const char* item;
    const char* playable;
  } cases[] = {
      {"dl1abc/p", "DL1ABC/P"},
      {"  it's   5nn\t", "IT'S 5NN"},
      {"a:b;c", "A:B;C"},
      {"< ~ >", ""},
      {"***", ""}, // operating signals in the code table, no characters to copy
      {"caf\u00e9 \u00e4rger", "CAF\u00c9 \u00c4RGER"},
      {"stra\u00dfe \u00a7 1", "STRAE 1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(PlayableCopy(QString::fromUtf8(c.item)), QString::fromUtf8(c.playable)) << c.item;
  // A learner types the small letter: it is right.
  EXPECT_EQ(ItemScore(AlignCopy(QStringLiteral("\u00c4RGER"), QStringLiteral("\u00e4rger"))), 100);
}

TEST(SentCharacterOutcomes, OneAnswerPerRecordedCharacterSent) {
  const auto outcomes =
      SentCharacterOutcomes(AlignCopy(QStringLiteral("CQ G4/P?"), QStringLiteral("CQQ G5 P?")));
  const std::vector<SentCharacterOutcome> expected{
      {u'c', u'c', true, false},    {u'q', u'q', true, false}, // the extra Q and the space say nothing
      {u'g', u'g', true, false},    {u'4', u'5', false, false},
      {u'/', QChar(), false, true}, // a blank in its place
      {u'p', u'p', true, false},    {u'?', u'?', true, false},
  };
  EXPECT_EQ(outcomes, expected);
  EXPECT_TRUE(SentCharacterOutcomes(AlignCopy(QStringLiteral("& =!"), QStringLiteral("&"))).empty())
      << "characters the record keeps nothing for";
}

} // namespace
} // namespace lerno
