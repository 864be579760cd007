#include "review/CharacterMemory.h"
#include "support/ReviewAnswers.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

const QDate Day1(2026, 12, 1);

using test::answer, test::inNoise, test::EasyMs, test::GoodMs, test::HardMs;

ReviewAnswer graded(char sent, QDate day, Grade grade) {
  switch (grade) {
  case Grade::Again:
    return answer(sent, day, false);
  case Grade::Hard:
    return answer(sent, day, true, HardMs);
  case Grade::Good:
    return answer(sent, day, true, GoodMs);
  case Grade::Easy:
    break;
  }
  return answer(sent, day, true, EasyMs);
}

TEST(CharacterMemory, ReplayedAnswersGiveThePublishedStates) {
  // Two days in a row with the same grade: the model's own two-review reference values.
  struct Case {
    Grade grade;
    double stability, difficulty;
  } cases[] = {{Grade::Again, 0.10088589, 8.806304},
               {Grade::Hard, 3.2494123, 6.7404594},
               {Grade::Good, 7.3153, 2.1112142},
               {Grade::Easy, 18.014914, 1.0}};
  for (const auto& c : cases) {
    const ReviewAnswer answers[] = {graded('k', Day1, c.grade), graded('k', Day1.addDays(1), c.grade)};
    const auto memories = replayAnswers(answers);
    ASSERT_EQ(1u, memories.size());
    const auto& track = memories[0].clean;
    EXPECT_NEAR(c.stability, track.memory->stability, c.stability * 1e-5);
    EXPECT_NEAR(c.difficulty, track.memory->difficulty, 1e-4);
    EXPECT_EQ(Day1.addDays(1), track.lastReview);
  }
}

TEST(CharacterMemory, OnlyTheFirstAnswersOfADayReview) {
  // Good first (stability w2), then a same-day miss shrinks it; the miss after the third
  // answer of the day changes nothing, but the next day's first answer does.
  const ReviewAnswer answers[] = {graded('e', Day1, Grade::Good), graded('e', Day1, Grade::Good),
                                  graded('e', Day1, Grade::Again), graded('e', Day1, Grade::Again),
                                  graded('e', Day1.addDays(1), Grade::Good)};
  MemoryState expected = initialMemory(Grade::Good);
  expected = memoryAfterReview(expected, 0, Grade::Good);
  expected = memoryAfterReview(expected, 0, Grade::Again);
  CharacterMemory memory;
  for (int i = 0; i < 4; ++i)
    applyAnswer(memory, answers[i]);
  EXPECT_EQ(expected, *memory.clean.memory);
  applyAnswer(memory, answers[4]);
  EXPECT_EQ(memoryAfterReview(expected, 1, Grade::Good), *memory.clean.memory);
  // Every right answer counts for recognition, the fifth as well.
  EXPECT_EQ(3, memory.clean.recent.count());
}

TEST(CharacterMemory, ReplayIsDeterministicAndPerCharacter) {
  std::vector<ReviewAnswer> answers;
  const char chars[] = "kmrsu";
  for (int i = 0; i < 300; ++i)
    answers.push_back(answer(chars[i * 7 % 5], Day1.addDays(i / 40), i % 11 != 0, 250 + (i * 37) % 300));
  const auto once = replayAnswers(answers);
  EXPECT_EQ(once, replayAnswers(answers));
  ASSERT_EQ(5u, once.size());
  EXPECT_EQ(QLatin1Char('k'), once[0].character); // sorted by character
  // Each character's memory depends on its own answers only, applied one by one.
  for (const auto& memory : once) {
    CharacterMemory alone;
    alone.character = memory.character;
    for (const auto& a : answers)
      if (a.sent == memory.character)
        applyAnswer(alone, a);
    EXPECT_EQ(alone, memory);
  }
}

TEST(CharacterMemory, NoiseIsKeptApartFromTheCleanBand) {
  const ReviewAnswer answers[] = {graded('a', Day1, Grade::Easy), inNoise(graded('a', Day1, Grade::Again), 5),
                                  inNoise(graded('a', Day1, Grade::Good), 3),
                                  inNoise(graded('a', Day1, Grade::Good), 25)};
  const auto memory = replayAnswers(answers)[0];
  EXPECT_EQ(initialMemory(Grade::Easy), *memory.clean.memory);
  EXPECT_LT(memory.adverse.memory->stability, memory.clean.memory->stability);
  // A right answer at 3 dB counts for the 5 dB step; one at 25 dB for no step.
  EXPECT_EQ(1, memory.inNoise[2].count());
  EXPECT_EQ(0, memory.inNoise[0].count() + memory.inNoise[1].count() + memory.inNoise[3].count());
}

TEST(CharacterMemory, DueDayIsTheFirstDayBelowTargetRecall) {
  for (Grade grade : {Grade::Again, Grade::Good, Grade::Easy}) {
    MemoryTrack track;
    track.memory = initialMemory(grade);
    track.lastReview = Day1;
    const QDate due = *dueDay(track);
    EXPECT_GE(recallOn(track, due.addDays(-1)), TargetRecall);
    EXPECT_LT(recallOn(track, due), TargetRecall);
  }
  EXPECT_FALSE(dueDay(MemoryTrack{}));
  EXPECT_EQ(0.0, recallOn(MemoryTrack{}, Day1));
}

TEST(CharacterMemory, KnownNeedsRecallAndTenFastRightAnswers) {
  struct Case {
    int fast, slow; // right answers within 2 dits, and slower
    int daysLater;
    bool known;
  } cases[] = {
      {9, 0, 0, false},  // too few right answers
      {10, 0, 0, true},  //
      {6, 4, 0, true},   // median still fast
      {5, 5, 0, false},  // median between 1.67 and 5.8 dits
      {10, 0, 60, false} // forgotten since
  };
  for (const auto& c : cases) {
    CharacterMemory memory;
    for (int i = 0; i < c.fast; ++i)
      applyAnswer(memory, answer('t', Day1, true, GoodMs));
    for (int i = 0; i < c.slow; ++i)
      applyAnswer(memory, answer('t', Day1, true, HardMs));
    EXPECT_EQ(c.known, isKnown(memory.clean, Day1.addDays(c.daysLater))) << c.fast << " " << c.slow;
  }
}

TEST(CharacterMemory, HardeningStepsDownWhileKnownInNoise) {
  // Known clean with a stability of at least a week: Easy on three days running.
  CharacterMemory memory;
  for (int day = 0; day < 3; ++day)
    for (int i = 0; i < 4; ++i)
      applyAnswer(memory, graded('n', Day1.addDays(day), Grade::Easy));
  const QDate today = Day1.addDays(3);
  ASSERT_GE(memory.clean.memory->stability, HardeningMinStability);
  ASSERT_TRUE(isKnown(memory.clean, today));
  EXPECT_EQ(20.0, hardeningSnr(memory, today));
  EXPECT_FALSE(masteredSnr(memory, today));
  for (double snr : {20.0, 10.0}) {
    for (int i = 0; i < KnownRightAnswers; ++i)
      applyAnswer(memory, inNoise(graded('n', today, Grade::Good), snr));
    EXPECT_EQ(snr, masteredSnr(memory, today));
  }
  EXPECT_EQ(5.0, hardeningSnr(memory, today));
  // Not known clean for long enough yet: no hardening.
  CharacterMemory young;
  for (int i = 0; i < KnownRightAnswers; ++i)
    applyAnswer(young, graded('n', Day1, Grade::Good));
  EXPECT_TRUE(isKnown(young.clean, Day1));
  EXPECT_FALSE(hardeningSnr(young, Day1));
}

} // namespace
} // namespace lerno::review

namespace lerno::review {
namespace {

// Accurate: enough of the latest answers, 90 % of them right; older answers roll out.
TEST(CharacterMemory, AccuracyOfTheLatestAnswers) {
  struct Case {
    const char* answers; // '1' right, '0' wrong, oldest first
    bool accurate;
  } cases[] = {
      {"1111", false},                 // too few
      {"11111", true},                 // five right
      {"111101111", false},            // 8 of 9
      {"1111011111", true},            // 9 of 10
      {"00000000001111111111", true},  // the wrong ones rolled out
      {"11111111100", false},          // 8 of the latest 10
  };
  for (const auto& c : cases) {
    MemoryTrack track;
    for (const char* a = c.answers; *a; ++a)
      track.accuracy.add(*a == '1');
    EXPECT_EQ(c.accurate, isAccurate(track)) << c.answers;
  }
  // A time-out is a wrong answer.
  CharacterMemory m;
  m.character = QLatin1Char('k');
  ReviewAnswer a;
  a.day = QDate(2026, 12, 17);
  a.sent = m.character;
  a.correct = true;
  a.timedOut = true;
  applyAnswer(m, a);
  EXPECT_EQ(1, m.clean.accuracy.count());
  EXPECT_EQ(0, m.clean.accuracy.right());
}

} // namespace
} // namespace lerno::review
