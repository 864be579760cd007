#include "review/Planner.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

const QDate Today(2026, 12, 17);
const QString Order = QStringLiteral("kmrsu");

// A character last reviewed `daysAgo` with the given stability, and `answers` right answers
// recognised in `dits` each.
CharacterMemory memory(char character, double stability, int daysAgo, int answers = KnownRightAnswers,
                       double dits = 1.5) {
  CharacterMemory m;
  m.character = QLatin1Char(character);
  m.clean.memory = MemoryState{stability, 5};
  m.clean.lastReview = Today.addDays(-daysAgo);
  for (int i = 0; i < answers; ++i)
    m.clean.recent.add(dits);
  return m;
}
CharacterMemory known(char character) {
  return memory(character, 30, 1);
}

QString characters(const std::vector<PlanItem>& plan) {
  QString s;
  for (const auto& item : plan)
    s += item.introduce ? QLatin1Char('+') : item.character;
  return s;
}

PlanRequest request(const std::vector<CharacterMemory>& memories, bool harden = false) {
  return {memories, Today, Order, harden};
}

// The first items of a session, before any answer changes a memory.
TEST(Planner, PlansFromSmallHistories) {
  struct Case {
    const char* what;
    std::vector<CharacterMemory> memories;
    int items;
    const char* expected; // '+' introduces the character that follows it
  } cases[] = {
      {"first session: the first character of the order, no known one to mix with", {}, 5, "+kkkk"},
      {"all known: the next new character, a known one in turn after every three asks",
       {known('k'), known('m')},
       9,
       "+rrrkrrrm"},
      {"due first, lowest recall first, three times each, in turn with a known one between",
       {known('k'), memory('m', 2, 5), memory('r', 2, 20)},
       12,
       "rkmkrkmkrkmk"},
      {"a slow character not known yet: a known one after every three asks, and no new character",
       {known('k'), known('m'), memory('r', 30, 1, 6, 5)},
       8,
       "rrrkrrrm"},
      {"the known one mixed in: first one not heard today, then the slowest",
       {memory('k', 30, 0, KnownRightAnswers, 1.9), known('m'), memory('r', 30, 1, 6, 5)},
       8,
       "rrrmrrrk"},
      {"nearly known (fast, too few answers): four asks share one known character",
       {known('k'), memory('m', 30, 1, 4)},
       10,
       "mmmmkmmmmk"},
      {"two learning characters, the nearer to known first, told apart from each other too",
       {known('k'), memory('m', 30, 1, 6, 5), memory('r', 30, 1, 6, 3)},
       5,
       "rmrmk"},
      {"due before learning", {known('k'), memory('m', 30, 1, 4), memory('r', 1, 9)}, 7, "rkrkrkm"},
      {"more due characters than a block: the fifth takes the place of the first one done",
       {known('k'), memory('m', 1, 9), memory('r', 1, 10), memory('s', 1, 11), memory('u', 1, 12),
        memory('a', 1, 13)},
       25,
       "akukskrkakukskrkakmkmkuks"},
      {"nothing known: due characters alone", {memory('m', 1, 9)}, 3, "mmm"},
      {"every character known and none new: the lowest recall first",
       {memory('k', 30, 2), memory('m', 30, 9), memory('r', 30, 5), known('s'), known('u')},
       6,
       "mrksum"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, characters(planSession(request(c.memories), c.items)).toStdString()) << c.what;
}

TEST(Planner, NothingToAskGivesAnEmptySession) {
  const std::vector<CharacterMemory> none;
  EXPECT_TRUE(planSession({none, Today, QString(), false}, 5).empty());
  EXPECT_EQ(75, itemsForMinutes(5, 4));
  EXPECT_EQ(1, itemsForMinutes(0.01, 4));
}

TEST(Planner, NextNewCharacterFollowsTheOrder) {
  EXPECT_EQ(QLatin1Char('k'), nextNewCharacter(Order, {}));
  const std::vector<CharacterMemory> met = {known('k'), known('r')};
  EXPECT_EQ(QLatin1Char('m'), nextNewCharacter(Order, met));
  const std::vector<CharacterMemory> all = {known('k'), known('m'), known('r'), known('s'), known('u')};
  EXPECT_FALSE(nextNewCharacter(Order, all));
}

// Answered item by item: the gate opens the moment the last character in use becomes known,
// while a character due at the start is still asked its three times though it is known
// again after one answer; the new character is then asked in a row before a known one.
TEST(Planner, DecidesEachItemFromTheMemoriesAfterTheAnswers) {
  std::vector<CharacterMemory> memories = {known('k'), memory('m', 30, 1, KnownRightAnswers - 1),
                                           memory('r', 1, 9)};
  SessionPlanner planner;
  QString asked;
  const auto answerFast = [&](QChar character) {
    for (auto& m : memories)
      if (m.character == character) {
        m.clean.memory = memoryAfterReview(*m.clean.memory, 0, Grade::Good);
        m.clean.lastReview = Today;
        m.clean.recent.add(1.0);
      }
  };
  for (int i = 0; i < 11; ++i) {
    const auto item = planner.next(request(memories));
    ASSERT_TRUE(item);
    asked += item->introduce ? QLatin1Char('+') : item->character;
    if (!item->introduce)
      answerFast(item->character);
  }
  EXPECT_EQ(QStringLiteral("rkrkrkm+sss"), asked);
}

TEST(Planner, HardeningInNoise) {
  CharacterMemory week = memory('k', 8, 1);
  CharacterMemory young = memory('m', 5, 1); // known, but for less than a week
  CharacterMemory stepped = memory('r', 20, 1);
  for (int i = 0; i < KnownRightAnswers; ++i)
    stepped.inNoise[0].add(1.0); // known at 20 dB
  const std::vector<CharacterMemory> memories = {week, young, stepped};

  // Each hardened character three times at its step, each followed by a known character in
  // the same noise; 'm' is not hardened yet. Then the next new character, clean.
  const auto hardened = planSession(request(memories, true), 13);
  QString focus;
  std::vector<double> snrs;
  for (std::size_t i = 0; i < 12; i += 2) {
    focus += hardened[i].character;
    snrs.push_back(hardened[i].snrDb.value_or(-99));
    EXPECT_EQ(hardened[i].snrDb, hardened[i + 1].snrDb);
  }
  EXPECT_EQ(QStringLiteral("krkrkr"), focus); // 'k' never reviewed in noise: lowest recall
  EXPECT_EQ((std::vector<double>{20, 10, 20, 10, 20, 10}), snrs);
  EXPECT_EQ((PlanItem{QLatin1Char('s'), true, std::nullopt}), hardened[12]);
  for (const auto& item : planSession(request(memories, false), 13))
    EXPECT_FALSE(item.snrDb);
}

} // namespace
} // namespace lerno::review
