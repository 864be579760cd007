#include "review/Grading.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

TEST(Grading, GradeByCorrectnessAndRecognitionInDits) {
  // At 20 wpm a dit is 60 ms; at 10 wpm 120 ms.
  struct Case {
    bool correct, timedOut;
    std::optional<int> reactionMs;
    double wpm, latencyMs;
    Grade grade;
  } cases[] = {
      {false, false, 300, 20, 250, Grade::Again},         // wrong key, however fast
      {false, true, std::nullopt, 20, 250, Grade::Again}, // time ran out
      {true, false, 100, 20, 250, Grade::Easy},           // faster than the key press: 0 dits
      {true, false, 310, 20, 250, Grade::Easy},           // exactly 1 dit
      {true, false, 311, 20, 250, Grade::Good},           // just over 1 dit
      {true, false, 370, 20, 250, Grade::Good},           // exactly 2 dits
      {true, false, 371, 20, 250, Grade::Hard},           // just over 2 dits
      {true, false, 370, 10, 250, Grade::Easy},           // the same time is 1 dit at 10 wpm
      {true, false, 120, 20, 0, Grade::Good},             // calibrated to no latency
      {true, false, std::nullopt, 20, 250, Grade::Good},  // right, no reaction kept
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reactionMs.value_or(-1));
    ReviewAnswer answer;
    answer.correct = c.correct;
    answer.timedOut = c.timedOut;
    answer.reactionMs = c.reactionMs;
    answer.charWpm = c.wpm;
    EXPECT_EQ(c.grade, gradeOf(answer, c.latencyMs));
  }
}

TEST(Grading, RecognitionTimeNeverBelowZero) {
  EXPECT_EQ(0.0, recognitionMs(120, 250));
  EXPECT_EQ(150.0, recognitionMs(400, 250));
}

TEST(Grading, RecordRowsBecomeReviewAnswers) {
  record::AnswerRecord row;
  row.day = QStringLiteral("2026-12-17");
  row.sent = QLatin1Char('k');
  row.correct = true;
  row.reactionMs = 420;
  row.charWpm = 25;
  const auto answer = reviewAnswerOf(row);
  ASSERT_TRUE(answer);
  EXPECT_EQ(QDate(2026, 12, 17), answer->day);
  EXPECT_EQ(QLatin1Char('k'), answer->sent);
  EXPECT_EQ(420, answer->reactionMs);
  EXPECT_EQ(AnswerSource::Drill, answer->source);
  EXPECT_FALSE(answer->conditions.adverse());
  row.source = QStringLiteral("copy");
  row.conditions.fading = QStringLiteral("15 dB, 8 s");
  row.conditions.filterHz = 400;
  const auto faded = reviewAnswerOf(row);
  EXPECT_EQ(AnswerSource::Copy, faded->source);
  EXPECT_TRUE(faded->conditions.fading);
  EXPECT_FALSE(faded->conditions.interference);
  EXPECT_EQ(400, faded->conditions.filterHz);
  row.stray = true;
  EXPECT_FALSE(reviewAnswerOf(row));

  EXPECT_EQ(AnswerSource::Review, answerSourceFromName(QStringLiteral("review")));
  EXPECT_FALSE(answerSourceFromName(QStringLiteral("Review")));
}

} // namespace
} // namespace lerno::review
