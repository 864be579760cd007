#include "record/MemoryStatistics.h"
#include "support/ReviewAnswers.h"

#include <gtest/gtest.h>

namespace lerno::record {
namespace {

using review::ReviewAnswer;

const QDate Today(2026, 12, 17);

using test::answer, test::inNoise;

ReviewAnswer timedOut(char sent, QDate day) {
  ReviewAnswer a = answer(sent, day, false);
  a.timedOut = true;
  a.reactionMs.reset();
  return a;
}

MemoryColumns columnsOf(std::vector<ReviewAnswer> answers, double typingLatencyMs = 250,
                        QDate today = Today) {
  review::ReplaySettings settings;
  settings.typingLatencyMs = typingLatencyMs;
  return memoryFigures(answers, settings, today, today).columns[u'k'];
}

TEST(MemoryStatistics, ColumnsOfSmallHistories) {
  // The first review sets the stability to w2 (Good) = 2.3 days: due on the third day after.
  {
    SCOPED_TRACE("one good answer today: tomorrow's recall, not today's 100 %");
    const MemoryColumns c = columnsOf({answer('k', Today, true, 370)});
    EXPECT_LT(*c.recall, 0.99);
    EXPECT_GT(*c.recall, 0.9) << "above the target: not due tomorrow";
    EXPECT_EQ(c.nextReview, Today.addDays(3));
    EXPECT_DOUBLE_EQ(*c.recognitionMs, 120.0);
    EXPECT_FALSE(c.recallInNoise);
  }
  {
    SCOPED_TRACE("reviewed long ago: due, so the next review is today");
    const MemoryColumns c = columnsOf({answer('k', Today.addDays(-30))});
    EXPECT_LT(*c.recall, 0.9);
    EXPECT_GT(*c.recall, 0.0);
    EXPECT_EQ(c.nextReview, Today);
  }
  {
    SCOPED_TRACE("only misses: a recall and a review, but nothing recognised");
    const MemoryColumns c = columnsOf({answer('k', Today, false), timedOut('k', Today)});
    EXPECT_LT(*c.recall, 0.9) << "due tomorrow, so below the target then";
    EXPECT_EQ(c.nextReview, Today.addDays(1));
    EXPECT_FALSE(c.recognitionMs);
  }
  {
    SCOPED_TRACE("heard only in noise: no clean figures");
    const MemoryColumns c = columnsOf({inNoise(answer('k', Today.addDays(-1)), 10)});
    EXPECT_FALSE(c.recall);
    EXPECT_FALSE(c.nextReview);
    EXPECT_FALSE(c.recognitionMs);
    EXPECT_GT(*c.recallInNoise, 0.9);
  }
  {
    SCOPED_TRACE("a review dated after today counts as today's");
    EXPECT_DOUBLE_EQ(*columnsOf({answer('k', Today.addDays(5))}).recall,
                     *columnsOf({answer('k', Today)}).recall);
  }
}

TEST(MemoryStatistics, RecognitionIsTheMedianOfTheLatestTenRightCleanAnswersLessTyping) {
  std::vector<ReviewAnswer> answers;
  for (int i = 0; i < 5; ++i)
    answers.push_back(answer('k', Today.addDays(-2), true, 5000)); // pushed out by the later ten
  for (int ms = 100; ms <= 1000; ms += 100) {
    answers.push_back(answer('k', Today, true, ms));
    answers.push_back(answer('k', Today, false, 50));               // wrong: no recognition
    answers.push_back(inNoise(answer('k', Today, true, 9000), 10)); // in noise: kept apart
  }
  // Ten answers of 100 to 1000 ms: median 550 ms, less the typing time.
  EXPECT_DOUBLE_EQ(*columnsOf(answers).recognitionMs, 300.0);
  EXPECT_DOUBLE_EQ(*columnsOf(answers, 80).recognitionMs, 470.0);
  // Never below 0: answers faster than the key press count as 0.
  EXPECT_DOUBLE_EQ(*columnsOf({answer('k', Today, true, 100), answer('k', Today, true, 200)}).recognitionMs,
                   0.0);
}

TEST(MemoryStatistics, KnownPerDayFollowsTheAnswersAndTheForgetting) {
  const QDate first = Today.addDays(-25);
  // 'e' answered fast ten times before the chart begins: known, until its recall falls
  // below 90 %. 'k' answered fast ten times on the chart's third day: known from then until it
  // falls due.
  // 't' answered slowly: never known. Both known ones are forgotten before today.
  std::vector<ReviewAnswer> answers;
  for (int i = 0; i < 10; ++i)
    answers.push_back(answer('e', first.addDays(-2), true, 280));
  for (int i = 0; i < 10; ++i)
    answers.push_back(answer('k', first.addDays(2), true, 280));
  for (int i = 0; i < 10; ++i)
    answers.push_back(answer('t', first.addDays(3), true, 900));
  const MemoryFigures figures = memoryFigures(answers, {}, first, Today);

  const auto memories = review::replayAnswers(answers);
  const QDate eDue = *review::dueDay(memories[0].clean);
  const QDate kDue = *review::dueDay(memories[1].clean);
  ASSERT_GT(eDue, first.addDays(2)); // the two overlap on the chart, and both fall due on it
  ASSERT_LT(kDue, Today);
  std::vector<int> expected;
  for (QDate d = first; d <= Today; d = d.addDays(1))
    expected.push_back((d < eDue ? 1 : 0) + (d >= first.addDays(2) && d < kDue ? 1 : 0));
  EXPECT_EQ(figures.knownPerDay, expected);

  // Nothing answered: every day of the chart counts none.
  EXPECT_EQ(memoryFigures({}, {}, first, Today).knownPerDay, std::vector<int>(26, 0));
}

} // namespace
} // namespace lerno::record
