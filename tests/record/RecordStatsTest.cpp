/*
 * Tests the statistics functions that turn recorded answers, sessions, copies and sendings into
 * figures: medians, accuracy, reaction times, week-on-week trends, confusions, per-day progress
 * and its text, sending mistakes, weakness, weighted practice groups and CSV lines. Each test
 * builds AnswerRecord rows with the small helpers below, dated relative to the fixed time Now, and
 * checks results against values worked out by hand. Stray keys are left out of accuracy and
 * reaction figures while time-outs count as wrong answers, and out-of-range times or figures must
 * still give bounded results.
 */
#include "record/RecordStats.h"

#include <QStringList>
#include <cmath>
#include <deque>
#include <gtest/gtest.h>
#include <limits>

namespace lerno::record {
namespace {

// Fixed present: every row is dated relative to it, and trendOf and characterStats receive it, so
// results never depend on the real clock.
constexpr std::int64_t Now = 1'800'000'000'000; // UTC milliseconds

// A counted answer to `sent`: right when typed is the same character.
AnswerRecord answer(QChar sent, QChar typed, std::optional<int> reactionMs = 500, std::int64_t atMs = Now,
                    double charWpm = 20) {
  AnswerRecord a;
  a.sent = sent;
  a.typed = typed;
  // Correctness follows from the two characters alone, so callers never set it; a time-out passes
  // a null QChar and so is wrong.
  a.correct = sent == typed;
  a.reactionMs = reactionMs;
  a.atMs = atMs;
  // The day is taken from atMs, so changing atMs alone moves an answer to another day in
  // progressByDay and trendOf.
  a.day = dayOf(atMs);
  a.charWpm = charWpm;
  return a;
}
AnswerRecord timedOut(QChar sent, std::int64_t atMs = Now) {
  // No typed character and no reaction time: a counted wrong answer without a speed.
  AnswerRecord a = answer(sent, QChar(), std::nullopt, atMs);
  a.timedOut = true;
  return a;
}
// Takes the row by value and returns a marked copy, so the calls nest as stray(answer(...)).
AnswerRecord stray(AnswerRecord a) {
  a.stray = true;
  return a;
}

TEST(RecordStats, MedianOfValues) {
  const struct {
    std::vector<double> values;
    std::optional<double> expected;
  } cases[] = {{{}, std::nullopt}, {{7}, 7.0}, {{9, 1}, 5.0}, {{5, 1, 3}, 3.0}, {{4, 1, 3, 100}, 3.5}};
  for (const auto& c : cases)
    EXPECT_EQ(median(c.values), c.expected) << c.values.size() << " values";
}

TEST(RecordStats, AccuracyAndReactionLeaveOutStrayKeysAndCountTimeOuts) {
  const std::vector<AnswerRecord> rows{
      answer(u'k', u'k', 400), answer(u'k', u'r', 300),      timedOut(u'k'),
      answer(u'k', u'k', 800), stray(answer(u'k', u'k', 5)), stray(answer(u'k', u'x', 5)),
  };
  // Counted are the 400 ms right, the 300 ms wrong, the time-out and the 800 ms right; both stray
  // rows are left out whatever they typed.
  EXPECT_DOUBLE_EQ(*accuracy(rows), 0.5); // 2 right of 4 counted
  const Reaction r = medianReaction(rows);
  EXPECT_DOUBLE_EQ(*r.ms, 600.0);  // right answers only: 400 and 800
  EXPECT_DOUBLE_EQ(*r.dits, 10.0); // a dit is 60 ms at 20 words per minute
  // Only stray rows, or only a time-out, leave nothing to measure: the figures are empty, not
  // zero.
  EXPECT_FALSE(accuracy(std::vector<AnswerRecord>{stray(answer(u'k', u'k'))}));
  EXPECT_FALSE(medianReaction(std::vector<AnswerRecord>{timedOut(u'k')}).ms);
}

TEST(RecordStats, TrendComparesTheLastWeekWithTheWeekBefore) {
  // rights of 10 answers this week, rights of 10 the week before, answers per week
  const struct {
    int thisWeek, weekBefore, perWeek;
    Trend expected;
  } cases[] = {
      {9, 5, 10, Trend::Better},
      {5, 9, 10, Trend::Worse},
      {7, 7, 10, Trend::Same},
      {6, 6, 4, Trend::Unknown}, // too few answers to say
  };
  for (const auto& c : cases) {
    std::vector<AnswerRecord> rows;
    for (int i = 0; i < c.perWeek; ++i) {
      // This week's answers are two days old and the week before's nine, so each set falls in one
      // of the two weeks counted back from Now.
      rows.push_back(answer(u'k', i < c.thisWeek ? u'k' : u'x', 500, Now - 2 * DayMs));
      rows.push_back(answer(u'k', i < c.weekBefore ? u'k' : u'x', 500, Now - 9 * DayMs));
    }
    rows.push_back(answer(u'k', u'x', 500, Now - 20 * DayMs)); // older: not in either week
    EXPECT_EQ(trendOf(rows, Now), c.expected) << c.thisWeek << " against " << c.weekBefore;
  }
}

TEST(RecordStats, RecentAccuracyTakesTheLatestTwentyCountedAnswers) {
  // Newest first: the stray key at the head is skipped, so the twenty counted answers are the
  // right ones after it.
  std::vector<AnswerRecord> newestFirst{stray(answer(u'k', u'x'))};
  for (int i = 0; i < RecentAnswers; ++i)
    newestFirst.push_back(answer(u'k', u'k'));
  newestFirst.push_back(answer(u'k', u'x')); // the 21st counted: too old for the recent figure
  // The totals passed in, 50 answers with 30 right, give the answer count and the overall
  // accuracy, 30 / 50 = 0.6, while recent accuracy comes from the rows.
  const CharacterStats s = characterStats({u'k', 50, 30}, newestFirst, {}, Now);
  EXPECT_EQ(s.answers, 50);
  EXPECT_DOUBLE_EQ(*s.recentAccuracy, 1.0);
  EXPECT_DOUBLE_EQ(*s.overallAccuracy, 0.6);
  // Every row is dated Now, none in the week before, so no trend can be said.
  EXPECT_EQ(s.trend, Trend::Unknown);
}

TEST(RecordStats, ConfusionsCountWrongKeysMostFrequentFirst) {
  const std::vector<AnswerRecord> rows{
      answer(u'm', u'n'), answer(u'h', u'5'), answer(u'm', u'n'),
      answer(u'h', u's'), answer(u'm', u'n'), answer(u'h', u's'),
      timedOut(u'h'),     answer(u'h', u'h'), stray(answer(u'h', u'5')),
  };
  // m as n three times, h as s twice, h as 5 once; the time-out, the right answer and the stray 5
  // are no confusions, so ten asked for gives three.
  const auto top = confusions(rows, 2);
  ASSERT_EQ(top.size(), 2u);
  EXPECT_EQ(top[0].sent, u'm');
  EXPECT_EQ(top[0].typed, u'n');
  EXPECT_EQ(top[0].count, 3);
  EXPECT_EQ(top[1].sent, u'h');
  EXPECT_EQ(top[1].typed, u's');
  EXPECT_EQ(top[1].count, 2);
  EXPECT_EQ(confusions(rows, 10).size(), 3u);
}

TEST(RecordStats, ProgressByDayCoversEveryDayAndSessionTime) {
  const std::int64_t yesterday = Now - DayMs;
  std::vector<AnswerRecord> rows{answer(u'k', u'k', 400, yesterday), answer(u'k', u'x', 300, yesterday),
                                 answer(u'k', u'k', 600, Now)};
  // Only the third answer belongs to session 2, the open one, whose length runs up to that answer.
  rows[2].sessionId = 2;
  const std::vector<SessionRecord> sessions{
      {1, yesterday - 10 * 60000, yesterday, dayOf(yesterday), {}, {}, {}, {}},
      // Never stopped: it lasts until its last answer.
      {2, Now - 5 * 60000, std::nullopt, dayOf(Now), {}, {}, {}, {}},
  };
  // The range starts the day before yesterday, which has no rows, so an empty day is still listed.
  const QString first = dayOf(Now - 2 * DayMs);
  const auto days = progressByDay(rows, sessions, first, dayOf(Now));
  ASSERT_EQ(days.size(), 3u);
  EXPECT_EQ(days[0].day, first);
  EXPECT_EQ(days[0].minutes, 0.0);
  EXPECT_FALSE(days[0].accuracy);
  // Session 1 ran ten minutes up to yesterday; its two answers give 50 % and a median over the one
  // right reaction, 400 ms.
  EXPECT_DOUBLE_EQ(days[1].minutes, 10.0);
  EXPECT_DOUBLE_EQ(*days[1].accuracy, 0.5);
  EXPECT_DOUBLE_EQ(*days[1].medianReactionMs, 400.0);
  // Session 2 was never ended and is counted from its start to its one answer at Now: five
  // minutes.
  EXPECT_DOUBLE_EQ(days[2].minutes, 5.0);
  EXPECT_EQ(describeProgress(days),
            QStringLiteral("%1: no practice. %2: 10 minutes, 50% right, median reaction 400 ms. "
                           "%3: 5 minutes, 100% right, median reaction 600 ms.")
                .arg(first, dayOf(yesterday), dayOf(Now)));
}

TEST(RecordStats, CopyAndSendingPerDayAreMeansOfThatDay) {
  const QString today = dayOf(Now), yesterday = dayOf(Now - DayMs), before = dayOf(Now - 2 * DayMs);
  // Days are built by hand rather than by progressByDay, so only addCopyAndSending fills the copy
  // and sending figures.
  std::vector<DayProgress> days(3);
  days[0].day = before;
  days[1].day = yesterday;
  days[2].day = today;
  days[2].known = 3;
  const auto copy = [](const QString& day, double score) {
    CopyRecord c;
    c.day = day;
    c.score = score;
    return c;
  };
  const auto sending = [](const QString& day, double wpm, int rating) {
    SendingRecord s;
    s.day = day;
    s.wpm = wpm;
    s.rating = rating;
    return s;
  };
  const std::vector<CopyRecord> copies{copy(yesterday, 80), copy(yesterday, 100), copy(today, 55)};
  // A word too short to time has no speed, but its rating counts.
  const std::vector<SendingRecord> sendings{sending(today, 18, 60), sending(today, 0, 80),
                                            sending(today, 22, 70)};
  // Copy scores average per day, 80 and 100 to 90; the speed averages only timed words, 18 and 22
  // to 20, while the fist rating averages all three, 60, 80 and 70 to 70.
  addCopyAndSending(days, copies, sendings);
  EXPECT_FALSE(days[0].copyScore || days[0].sendingWpm || days[0].fistRating);
  EXPECT_DOUBLE_EQ(*days[1].copyScore, 90.0);
  // Yesterday had copies but no sendings, so its sending figures stay empty.
  EXPECT_FALSE(days[1].sendingWpm);
  EXPECT_DOUBLE_EQ(*days[2].copyScore, 55.0);
  EXPECT_DOUBLE_EQ(*days[2].sendingWpm, 20.0);
  EXPECT_DOUBLE_EQ(*days[2].fistRating, 70.0);
  // Copy or sending alone is practice too.
  EXPECT_EQ(describeProgress(days),
            QStringLiteral("%1: no practice. %2: 0 minutes, copy score 90. %3: 0 minutes, "
                           "copy score 55, sent at 20 wpm, fist rating 70, 3 characters known.")
                .arg(before, yesterday, today));
}

TEST(RecordStats, SendingMistakesAlignEachWordWithItsTarget) {
  // Only the target and the decoded text are set: mistakes come from aligning the two, and the
  // lower-case targets match the upper-case decoded words.
  const auto sent = [](const char* target, const char* decoded) {
    SendingRecord s;
    s.target = QString::fromLatin1(target);
    s.decoded = QString::fromLatin1(decoded);
    return s;
  };
  const std::vector<SendingRecord> sendings{
      sent("cq", "CQ"),                           // right
      sent("test", "TET"),                        // S missed
      sent("paris", "PARIS"), sent("sos", "S*S"), // O decoded as an unknown pattern
      sent("cq", "CW"),                           // Q as W
      sent("qso", "WSO"),                         // Q as W again
      sent("q", "QE"),                            // an extra E counts for no character
      sent("ss", ""),                             // nothing decoded: both missed
  };
  const auto mistakes = sendingMistakes(sendings);
  // Only characters missed at least once are listed, most misses first: S with 3, Q with 2, O with
  // 1.
  ASSERT_EQ(mistakes.size(), 3u);
  // S: sent 7 times (test, paris, sos twice, qso, ss twice), missed 3 times.
  EXPECT_EQ(mistakes[0].character, u'S');
  EXPECT_EQ(mistakes[0].sent, 7);
  EXPECT_EQ(mistakes[0].wrong, 3);
  // S was left out, never decoded as another character, so it has no most frequent substitute.
  EXPECT_TRUE(mistakes[0].mostOftenAs.isNull());
  EXPECT_EQ(mistakes[1].character, u'Q');
  EXPECT_EQ(mistakes[1].sent, 4);
  EXPECT_EQ(mistakes[1].wrong, 2);
  EXPECT_EQ(mistakes[1].mostOftenAs, u'W');
  EXPECT_EQ(mistakes[2].character, u'O');
  EXPECT_EQ(mistakes[2].wrong, 1);
  // The unknown pattern's '*' counts as what O was decoded as.
  EXPECT_EQ(mistakes[2].mostOftenAs, u'*');
  EXPECT_TRUE(sendingMistakes({}).empty());
}

// A damaged or hand-edited record may hold any times: a day still holds at most a day of
// practice, and nothing overflows (the sanitizer builds would stop here).
TEST(RecordStats, ExtremeTimesGiveAtMostADayOfPractice) {
  // Times at both ends of the int64 range, so any difference between them exceeds that range.
  constexpr std::int64_t Lowest = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t Highest = std::numeric_limits<std::int64_t>::max();
  const QString today = dayOf(Now);
  const std::vector<AnswerRecord> farFuture{answer(u'k', u'k', 500, Highest)};
  const std::vector<SessionRecord> sessions{
      {1, Lowest, Highest, today, {}, {}, {}, {}},   // ended at the end of time
      {2, Now, std::nullopt, today, {}, {}, {}, {}}, // its one answer is far in the future
      {3, Highest, Lowest, today, {}, {}, {}, {}},   // ended before it began
  };
  std::vector<AnswerRecord> rows = farFuture;
  rows[0].sessionId = 2;
  rows[0].day = today;
  // Sessions of absurd lengths and an open one whose answer lies at the end of time, all on one
  // day, still give at most 24 * 60 minutes.
  const auto days = progressByDay(rows, sessions, today, today);
  ASSERT_EQ(days.size(), 1u);
  EXPECT_DOUBLE_EQ(days[0].minutes, 24 * 60.0);

  // In the text, huge figures clamp to the int range, NaN minutes print as 0, -1e300 as
  // -2147483647, and a missing accuracy is left out.
  const std::vector<DayProgress> absurd{{today, 1e300, 1.0, 1e300}, {today, std::nan(""), {}, -1e300}};
  EXPECT_EQ(describeProgress(absurd),
            QStringLiteral("%1: 2147483647 minutes, 100% right, median reaction 2147483647 ms. "
                           "%1: 0 minutes, median reaction -2147483647 ms.")
                .arg(today));
}

TEST(RecordStats, WeaknessRanksMissedAndSlowCharactersHigher) {
  const auto weakOf = [](std::vector<AnswerRecord> rows) {
    // Each case passes totals of its row count with none right, so the cases differ only in their
    // rows.
    return weakness(characterStats({u'k', static_cast<int>(rows.size()), 0}, rows, {}, Now));
  };
  const double fastAndRight = weakOf({answer(u'k', u'k', 250), answer(u'k', u'k', 300)});
  const double slowAndRight = weakOf({answer(u'k', u'k', 1200), answer(u'k', u'k', 1300)});
  const double halfMissed = weakOf({answer(u'k', u'k', 1200), answer(u'k', u'x', 1300)});
  const double alwaysMissed = weakOf({answer(u'k', u'x'), timedOut(u'k')});
  // No answers at all weigh the same as always missing, so a new character is drawn as often as a
  // failed one.
  const double neverAnswered = weakOf({});
  EXPECT_GT(fastAndRight, 0.0); // still drawn now and then
  EXPECT_LT(fastAndRight, slowAndRight);
  EXPECT_LT(slowAndRight, halfMissed);
  EXPECT_LT(halfMissed, alwaysMissed);
  EXPECT_DOUBLE_EQ(alwaysMissed, neverAnswered);
}

TEST(RecordStats, WeightedGroupsDrawInProportionToTheWeights) {
  const std::vector<double> weights{1.0, 0.0, 3.0}; // 'b' is never drawn
  // The draws repeat in a cycle of five; weights 1 : 0 : 3 split [0, 1) into a for [0, 0.25) and c
  // for [0.25, 1), so 0.2499 gives a and 0.25 gives c, one group "aaccc".
  std::deque<double> script{0.0, 0.2499, 0.25, 0.9999, 0.5};
  // Returns the front and moves it to the back, so the draws repeat in the same order.
  const DrawSource draw = [&script] {
    const double d = script.front();
    script.pop_front();
    script.push_back(d);
    return d;
  };
  // Two groups of five draws each, joined by a space.
  EXPECT_EQ(weightedGroups(QStringLiteral("abc"), weights, 2, draw), QStringLiteral("aaccc aaccc"));
  // Weights that are all zero leave nothing to draw, so the text is empty.
  EXPECT_EQ(weightedGroups(QStringLiteral("abc"), std::vector<double>{0, 0, 0}, 2, draw), QString());
}

TEST(RecordStats, CsvQuotesFieldsThatNeedIt) {
  // Sent is a comma and typed a double quote, the two characters CSV fields must quote.
  AnswerRecord a = answer(u',', u'"', 512, 1'700'000'000'123, 18);
  a.sessionId = 3;
  a.overallWpm = 12.5;
  a.method = QStringLiteral("Koch");
  a.conditions.fading = QStringLiteral("15 dB, 8 s");
  a.conditions.filterHz = 400;
  EXPECT_EQ(csvHeader(), QStringLiteral("session_id,at_utc,day,sent,typed,timed_out,correct,stray,"
                                        "reaction_ms,char_wpm,overall_wpm,method,source,snr_db,fading,"
                                        "interference,filter_hz\r\n"));
  // A field with a comma is quoted and a quote is doubled inside quotes; the time is UTC with
  // milliseconds, lines end in CRLF, the unset source reads drill and absent SNR and interference
  // are empty fields.
  EXPECT_EQ(csvLine(a),
            QStringLiteral("3,2023-11-14T22:13:20.123Z,%1,\",\",\"\"\"\",0,0,0,512,18,12.5,Koch,drill,,"
                           "\"15 dB, 8 s\",,400\r\n")
                .arg(a.day));
  // Fields 3 to 8 of a time-out: sent q, empty typed, timed_out 1, correct 0, stray 0, no reaction
  // time.
  EXPECT_EQ(csvLine(timedOut(u'q')).section(QLatin1Char(','), 3, 8), QStringLiteral("q,,1,0,0,"));
}

} // namespace
} // namespace lerno::record
