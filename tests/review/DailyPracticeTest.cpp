/*
 * Checks the Daily Practice helpers as plain functions, with no window or record file: the run of
 * practice days, a session's summary and its lines, where past practice left off, character names,
 * the texts shown while practising, and which character order is followed. Each test builds its
 * inputs by hand (CharacterMemory values, AnswerRecord lists, dates counted from a fixed Today)
 * and compares exact results. Most tests are tables of cases, and each failure prints the case
 * that failed.
 */
#include "review/DailyPractice.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

// All dates are counted from this fixed day with addDays, so no result depends on the real date.
const QDate Today(2026, 12, 17);

TEST(DailyPractice, DaysInARow) {
  struct Case {
    std::vector<int> daysAgo;
    int expected;
  };
  // Each case lists days before Today; for example {0, 1, 2, 4} gives 3 because the missing day 3
  // ends the run after today, yesterday and the day before.
  const Case cases[] = {
      {{}, 0},           {{0}, 1}, {{1, 2}, 2}, // today not practised yet: the run so far still counts
      {{0, 1, 2, 4}, 3},                        // a gap ends the run
      {{2, 3}, 0},                              // yesterday missed
      {{0, 0, 1}, 2},                           // two sessions a day are one day
  };
  for (const auto& c : cases) {
    std::vector<QDate> days;
    for (const int ago : c.daysAgo)
      days.push_back(Today.addDays(-ago));
    EXPECT_EQ(daysInARow(days, Today), c.expected) << ::testing::PrintToString(c.daysAgo);
  }
}

// timedOut is set from reactionMs, so passing std::nullopt gives a time-out and any time gives a
// typed answer; stray is false unless asked for.
record::AnswerRecord answer(char sent, bool correct, std::optional<int> reactionMs, bool stray = false) {
  record::AnswerRecord a;
  a.sent = QLatin1Char(sent);
  a.correct = correct;
  a.timedOut = !reactionMs;
  a.reactionMs = reactionMs;
  a.stray = stray;
  return a;
}

TEST(DailyPractice, SummaryOfASession) {
  CharacterMemory k;
  k.character = QLatin1Char('k');
  k.clean.memory = MemoryState{30, 5};
  k.clean.lastReview = Today;
  // k was reviewed today and has a full window of KnownRightAnswers right answers, so the summary
  // counts it as known (s.known is 1).
  for (int i = 0; i < KnownRightAnswers; ++i)
    k.clean.recent.add(1);
  const std::vector<CharacterMemory> memories = {k};
  const std::vector<record::AnswerRecord> answers = {answer('m', false, std::nullopt), answer('k', true, 650),
                                                     answer('m', true, 450), answer('k', true, 550),
                                                     answer('r', true, 100, true) /* stray: not reviewed */};
  const std::vector<record::AnswerRecord> last = {answer('k', true, 950)};
  const std::vector<QDate> days = {Today.addDays(-1), Today};
  // The 250 here is the typing latency taken from each reaction: 650, 450 and 550 ms become 400,
  // 200 and 300, median 300; last session's 950 becomes 700.
  const ReplaySettings settings{250};

  const DailySummary s = summarise(answers, last, memories, days, Today, QStringLiteral("kmrsuaptlo"), settings);
  // The reviewed characters come in order of first answer, m then k; m has no memory in the list,
  // so it has no due day; the stray r is left out.
  EXPECT_EQ(s.reviewed, (std::vector<ReviewedCharacter>{{QLatin1Char('m'), std::nullopt},
                                                        {QLatin1Char('k'), dueDay(k.clean)}}));
  EXPECT_EQ(s.recognitionMs, 300.0) << "the median of 400, 200 and 300 ms, typing latency taken away";
  EXPECT_EQ(s.lastRecognitionMs, 700.0);
  EXPECT_EQ(s.known, 1);
  EXPECT_EQ(s.daysInARow, 2);
  EXPECT_EQ(summaryLines(s).join(QLatin1Char('|')),
            QStringLiteral("Recognition today: 300 ms (last session: 700 ms)|Characters known: 1 of 10|"
                           "Days practised in a row: 2"));

  // Sessions whose answers were all wrong were there all the same.
  const std::vector<record::AnswerRecord> wrong = {answer('k', false, 900), answer('m', false, std::nullopt)};
  // This lambda summarises with an empty order string and keeps only the first line, the
  // recognition one.
  const auto recognitionLine = [&](std::span<const record::AnswerRecord> today,
                                   std::span<const record::AnswerRecord> before) {
    return summaryLines(summarise(today, before, memories, days, Today, QString(), settings)).first();
  };
  EXPECT_EQ(recognitionLine(answers, wrong), QStringLiteral("Recognition today: 300 ms (last session: no right answers)"));
  // A session of wrong answers only reads "no right answers"; an empty earlier session reads "none
  // yet".
  EXPECT_EQ(recognitionLine(wrong, {}), QStringLiteral("Recognition today: no right answers (last session: none yet)"));
}

TEST(DailyPractice, WhereTheLearnerLeftOff) {
  EXPECT_TRUE(pastPractice({}).days.empty());
  // The lambda builds a right answer for k at day*86400000+ms in the given session; its day text
  // is Today shifted by day-10, so day 9 is yesterday and day 3 is seven days ago.
  const auto at = [](int session, int day, int ms, const char* source, double wpm) {
    record::AnswerRecord a = answer('k', true, 500);
    a.sessionId = session;
    a.atMs = day * 86'400'000LL + ms;
    a.day = record::dayText(Today.addDays(day - 10));
    a.source = QString::fromLatin1(source);
    a.charWpm = wpm;
    a.overallWpm = wpm - 5;
    return a;
  };
  // Out of order, a drill answer later than any review, a stray key: neither counts.
  record::AnswerRecord stray = at(7, 9, 9000, "review", 30);
  stray.stray = true;
  const PastPractice past =
      pastPractice({at(5, 9, 100, "review", 18), at(2, 3, 0, "review", 15), at(5, 9, 50, "review", 17),
                    at(8, 9, 500, "drill", 25), at(3, 3, 800, "review", 16), stray});
  // The answers fall on days 3 and 9, each given once and in order. The last session is session 5,
  // the latest review one; drill session 8 and stray session 7 are left out.
  EXPECT_EQ(past.days, (std::vector<QDate>{Today.addDays(-7), Today.addDays(-1)}));
  ASSERT_EQ(past.lastSession.size(), 2u);
  // Session 5's answers are sorted by time, so the one at 50 ms (17 wpm) comes first.
  EXPECT_EQ(past.lastSession[0].charWpm, 17);
}

TEST(DailyPractice, CharacterNames) {
  EXPECT_EQ(characterName(QLatin1Char('k')), QStringLiteral("K"));
  EXPECT_EQ(characterName(QLatin1Char('7')), QStringLiteral("7"));
  EXPECT_EQ(characterName(QLatin1Char('?')), QStringLiteral("question mark"));
  EXPECT_EQ(characterName(QLatin1Char('.')), QStringLiteral("full stop"));
}

TEST(DailyPractice, WhatTheLearnerIsToldWhilePractising) {
  CharacterMemory k;
  k.character = QLatin1Char('k');
  k.clean.memory = MemoryState{30, 5};
  k.clean.lastReview = Today;
  struct Case {
    std::vector<bool> answers; // the latest answers, right or wrong
    std::vector<double> dits;  // the latest right answers' recognition
    const char* text;          // at 12 wpm: 100 ms a dit
  };
  const std::vector<bool> tenRight(KnownRightAnswers, true);
  const Case cases[] = {
      {{}, {}, "K: no answers yet; known within 200 ms"},
      {{true, false, true, true}, {3, 3.2, 2.8}, "K: 3 of 4 right, 300 ms; known within 200 ms"},
      // Accurate lets the next character come, though K is not yet recognised fast enough.
      {{false, true, true, true, true, true, true, true, true, true}, std::vector<double>(9, 2.5),
       "K: 9 of 10 right (accurate), 250 ms; known within 200 ms"},
      {{true, true, true, true}, {2.5, 2.5, 2.5, 2.5}, "K: 4 of 4 right, 250 ms; known within 200 ms"},
      {tenRight, std::vector<double>(KnownRightAnswers, 1.5), "K: known"},
  };
  for (const Case& c : cases) {
    CharacterMemory m = k;
    for (const bool right : c.answers)
      m.clean.accuracy.add(right);
    for (const double d : c.dits)
      m.clean.recent.add(d);
    // The time shown is the median in dits at 100 ms each; {3, 3.2, 2.8} gives 3 dits, 300 ms. The
    // "within 200 ms" is two dits at 12 wpm.
    EXPECT_EQ(knownProgressText(knownProgress(m, Today, 12, {})), QString::fromLatin1(c.text));
  }
  EXPECT_EQ(knownLine(6, 40), QStringLiteral("Characters known: 6 of 40"));

  struct Left {
    std::uint32_t ms;
    const char* text;
  };
  // 252400 ms shows 4:13 and 1 ms shows 0:01, so part of a second counts as a whole one.
  for (const Left& l : {Left{300'000, "Time left 5:00 · 14 done, 11 right"}, Left{252'400, "Time left 4:13 · 14 done, 11 right"},
                        Left{1, "Time left 0:01 · 14 done, 11 right"}, Left{0, "Time left 0:00 · 14 done, 11 right"}})
    EXPECT_EQ(sessionProgressText(l.ms, 14, 11), QString::fromUtf8(l.text));
}

// The record's order wins when it holds one; when it is null or empty, the main window's order is
// used.
TEST(DailyPractice, TheOrderIsTheOneKeptWithTheRecord) {
  const QString varden = QStringLiteral("Varden"), koch = QStringLiteral("Koch");
  EXPECT_EQ(dailyMethod(koch, varden), koch) << "whatever the main window says";
  EXPECT_EQ(dailyMethod(varden, koch), varden);
  EXPECT_EQ(dailyMethod(std::nullopt, koch), koch) << "before the first session, the main window's";
  EXPECT_EQ(dailyMethod(QString(), koch), koch) << "a session row without one";

  CharacterMemory k, m;
  k.character = QLatin1Char('k');
  m.character = QLatin1Char('m');
  const std::vector<CharacterMemory> memories = {k, m};
  // The met characters are listed in capitals. The first new one is the first in "ekmt" not met
  // yet, E.
  EXPECT_EQ(orderChangeQuestion(varden, memories, QStringLiteral("ekmt")),
            QStringLiteral("Follow the Varden order in Daily Practice from now on? The 2 characters you have met (K M) "
                           "stay in your practice, with everything you have learnt of them. New characters then come "
                           "in the Varden order, E first."));
  EXPECT_EQ(orderChangeQuestion(koch, {}, QStringLiteral("km")),
            QStringLiteral("Follow the Koch order in Daily Practice from now on? New characters then come in the Koch "
                           "order, K first."));
}

} // namespace
} // namespace lerno::review
