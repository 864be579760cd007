/*
 * Tests the daily practice run as a phase machine driven by explicit millisecond timestamps, so
 * each reaction time, time-out and remaining-time figure can be checked exactly. Each test builds
 * a Fixture whose planner chooses items from its met memories and its letter order. The run then
 * steps through choose, heard, answer and then shown or taught, with pause, resume and stop
 * cutting across them. A last test checks how met characters are ordered.
 */
#include "review/DailyRun.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

using Phase = DailyRun::Phase;
constexpr std::uint32_t Minute = 60'000; // milliseconds
// A fixed day, so each memory's last review falls on the same day the plan is asked for.
const QDate Today(2026, 12, 17);

// A character met and practised, not known yet: the planner asks it.
CharacterMemory met(char c) {
  CharacterMemory m;
  m.character = QLatin1Char(c);
  m.clean.memory = MemoryState{1, 5};
  m.clean.lastReview = Today;
  return m;
}

struct Fixture {
  std::vector<CharacterMemory> memories;
  QString order = QStringLiteral("kmrs");
  SessionPlanner planner;
  // Builds the request from the current memories on every call, so setting memories before choose
  // changes what the planner sees.
  PlanRequest request() const { return {memories, Today, order}; }
};

TEST(DailyRun, RightAnswersAreShownAndMissesTaughtThenAskedOnceMore) {
  Fixture f;
  f.memories = {met('k'), met('m')};
  DailyRun run(5 * Minute, 1000);
  EXPECT_EQ(run.phase(), Phase::Choosing);
  // Each ask should give a met character to quiz, not one to introduce, and leave the run playing.
  const auto ask = [&](std::uint32_t now) {
    const auto item = run.choose(f.planner, f.request(), now);
    EXPECT_TRUE(item && !item->introduce);
    EXPECT_EQ(run.phase(), Phase::Playing);
    return item->character;
  };

  // Right, after the last tone: the reaction counts from it; the answer is shown.
  QChar c = ask(2000);
  run.heard(2500);
  EXPECT_EQ(run.phase(), Phase::Answering);
  // The reaction is taken from the heard time, not the ask time: 2800 − 2500 = 300 ms.
  EXPECT_EQ(run.answer(c.toUpper(), 2800), (DailyJudgement{c, c.toUpper(), true, false, 300}));
  EXPECT_EQ(run.phase(), Phase::Showing);
  EXPECT_FALSE(run.answer(c, 2900)) << "one answer per ask";
  run.shown();

  // Wrong while it still plays (known at once: no time to take away): taught, then asked
  // again; the answer time running out on the second ask is taught, and the next one chosen.
  c = ask(4000);
  // A missing answer stands for the answer time running out, which only applies once the item has
  // been heard.
  EXPECT_FALSE(run.answer(std::nullopt, 4100)) << "no answer time before the item is heard";
  // Takes the other of the two met characters, so this answer is wrong for certain.
  const QChar wrong = c == QLatin1Char('k') ? QLatin1Char('m') : QLatin1Char('k');
  // Answered before heard, so the reaction is 0.
  EXPECT_EQ(run.answer(wrong, 4200), (DailyJudgement{c, wrong, false, false, 0}));
  EXPECT_EQ(run.phase(), Phase::Teaching);
  EXPECT_FALSE(run.askedAgain());
  run.taught();
  EXPECT_EQ(run.phase(), Phase::Playing);
  EXPECT_TRUE(run.askedAgain());
  EXPECT_EQ(run.item()->character, c);
  run.heard(6000);
  // Heard at 6000 and left unanswered until 11000, 5000 ms later, so it counts as timed out with
  // no reaction.
  EXPECT_EQ(run.answer(std::nullopt, 11000), (DailyJudgement{c, QChar(), false, true, std::nullopt}));
  EXPECT_EQ(run.phase(), Phase::Teaching);
  run.taught();
  EXPECT_EQ(run.phase(), Phase::Choosing);
  // One right answer, one miss and its second ask make three items done.
  EXPECT_EQ(run.itemsDone(), 3);
  EXPECT_EQ(run.itemsRight(), 1);

  // Space while it still plays: not known, taught at once as after a time-out.
  c = ask(12000);
  // The don't-know key is judged like a time-out, with its own flag also set.
  EXPECT_EQ(run.answer(DontKnowKey, 12100), (DailyJudgement{c, QChar(), false, true, std::nullopt, true}));
  EXPECT_EQ(run.phase(), Phase::Teaching);
  EXPECT_EQ(run.itemsDone(), 4);
}

TEST(DailyRun, ANewCharacterOnlyWithTimeLeftToPractiseIt) {
  struct Case {
    std::uint32_t sessionMs, atMs;
    bool metOne;
    std::optional<bool> introduces; // none: the session ends there
    std::optional<DailyEnd> end;
  };
  const Case cases[] = {
      {5 * Minute, 0, false, true, {}},
      {Minute, 0, false, true, {}}, // the shortest session still begins with one
      {5 * Minute, 5 * Minute - IntroduceWithMsLeft, false, true, {}},
      {5 * Minute, 5 * Minute - 20'000, false, {}, DailyEnd::NothingLeft}, // nothing else to ask
      {5 * Minute, 5 * Minute - 20'000, true, false, {}},                   // the one met instead
      {5 * Minute, 5 * Minute, true, {}, DailyEnd::TimeUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sessionMs << " " << c.atMs << " " << c.metOne);
    Fixture f;
    if (c.metOne)
      f.memories = {met('k')};
    DailyRun run(c.sessionMs, 500);
    // The run starts at 500, so atMs is the time already spent; a new character needs at least
    // IntroduceWithMsLeft left.
    const auto item = run.choose(f.planner, f.request(), 500 + c.atMs);
    EXPECT_EQ(item.has_value(), c.introduces.has_value());
    if (item && c.introduces) {
      EXPECT_EQ(item->introduce, *c.introduces);
      EXPECT_EQ(run.phase(), *c.introduces ? Phase::Introducing : Phase::Playing);
    }
    EXPECT_EQ(run.end(), c.end);
    EXPECT_EQ(run.running(), !c.end);
  }
}

TEST(DailyRun, APauseStopsTheClockAndGoesBackToTheStartOfTheItem) {
  struct Case {
    const char* what;
    Phase at;
    Phase resumed;
  };
  const Case cases[] = {
      {"introducing", Phase::Introducing, Phase::Introducing}, {"playing", Phase::Playing, Phase::Playing},
      {"answering", Phase::Answering, Phase::Playing},         {"teaching", Phase::Teaching, Phase::Teaching},
      {"showing", Phase::Showing, Phase::Choosing},            {"between", Phase::Choosing, Phase::Choosing},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    if (c.at != Phase::Introducing)
      f.memories = {met('k'), met('m')}; // two, or the planner introduces a second
    // The session starts at 0 here, so the pause at 2000 leaves 2 × 60000 − 2000 = 118000 ms.
    DailyRun run(2 * Minute, 0);
    if (c.at != Phase::Choosing)
      run.choose(f.planner, f.request(), 1000);
    if (c.at == Phase::Answering || c.at == Phase::Showing || c.at == Phase::Teaching)
      run.heard(1500);
    if (c.at == Phase::Showing || c.at == Phase::Teaching)
      run.answer(c.at == Phase::Showing ? run.item()->character : QLatin1Char('x'), 1800);
    ASSERT_EQ(run.phase(), c.at);

    run.pause(2000);
    EXPECT_TRUE(run.paused());
    EXPECT_EQ(run.msLeft(2000), 2 * Minute - 2000);
    EXPECT_EQ(run.msLeft(2000 + 10 * Minute), 2 * Minute - 2000) << "paused time is not practice";
    EXPECT_FALSE(run.answer(QLatin1Char('k'), 3000)) << "no answers while paused";
    run.resume(2000 + 10 * Minute);
    EXPECT_EQ(run.phase(), c.resumed);
    // Only the 1000 ms after resuming count, so 117000 ms are left.
    EXPECT_EQ(run.msLeft(3000 + 10 * Minute), 2 * Minute - 3000);
  }
}

TEST(DailyRun, StoppedBeforeTheTimeIsUpIsNotDone) {
  struct Case {
    std::uint32_t stopAt;
    bool paused;
    DailyEnd end;
  };
  const Case cases[] = {{15'000, false, DailyEnd::Stopped},
                        {15'000, true, DailyEnd::Stopped},
                        {Minute, false, DailyEnd::TimeUp},
                        {Minute + 5000, false, DailyEnd::TimeUp}}; // the last item ran over
  for (const Case& c : cases) {
    DailyRun run(Minute, 100);
    if (c.paused)
      run.pause(110);
    // The run starts at 100: a stop 15 s in is early, while one at or past the full minute counts
    // as the time being up, even when paused.
    run.stop(100 + c.stopAt);
    EXPECT_FALSE(run.running());
    EXPECT_EQ(run.end(), c.end) << c.stopAt;
  }
}

TEST(DailyRun, MetCharactersInTheOrdersOwnOrder) {
  const std::vector<CharacterMemory> memories = {met('s'), met('k'), met('q')};
  // The result follows the order string, not the order of the memories, and 'q' is dropped because
  // it is not in the order.
  EXPECT_EQ(metCharactersOf(QStringLiteral("kmrs"), memories), QStringLiteral("ks"));
  EXPECT_EQ(metCharactersOf(QStringLiteral("kmrs"), {}), QString());
}

} // namespace
} // namespace lerno::review
