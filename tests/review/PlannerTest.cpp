#include "review/Planner.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

const QDate Today(2026, 12, 17);
const QString Order = QStringLiteral("kmrsu");

// A character last reviewed `daysAgo` with the given stability, and `fastAnswers` right
// answers within 2 dits.
CharacterMemory memory(char character, double stability, int daysAgo, int fastAnswers = KnownRightAnswers) {
  CharacterMemory m;
  m.character = QLatin1Char(character);
  m.clean.memory = MemoryState{stability, 5};
  m.clean.lastReview = Today.addDays(-daysAgo);
  for (int i = 0; i < fastAnswers; ++i)
    m.clean.recent.add(1.5);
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

std::vector<PlanItem> plan(const std::vector<CharacterMemory>& memories, int items, bool harden = false) {
  return planSession({memories, Today, Order, items, harden});
}

TEST(Planner, PlansFromSmallHistories) {
  struct Case {
    const char* what;
    std::vector<CharacterMemory> memories;
    int items;
    const char* expected; // '+' introduces the character that follows it
  } cases[] = {
      {"first session: the first character of the order, no known one to mix with", {}, 14, "+kkkkkkkkkkkkk"},
      {"all known: the next new character, mixed with the known ones",
       {known('k'), known('m')},
       8,
       "+rkrmrkr"},
      {"due characters first, lowest recall first, each three times between known ones, then again",
       {known('k'), memory('m', 2, 5), memory('r', 2, 20)},
       16,
       "rkmkrkmkrkmkrkmk"},
      {"a character not known yet (too few answers) is practised all session, and no new one joins",
       {known('k'), memory('m', 30, 1, 4)},
       10,
       "mkmkmkmkmk"},
      {"due before not known", {known('k'), memory('m', 30, 1, 4), memory('r', 1, 9)}, 10, "rkrkrkmkmk"},
      {"more due characters than a block: blocks of four",
       {known('k'), memory('m', 1, 9), memory('r', 1, 10), memory('s', 1, 11), memory('u', 1, 12),
        memory('a', 1, 13)},
       26,
       "akukskrkakukskrkakukskrkmk"},
      {"nothing known: due characters alone", {memory('m', 1, 9)}, 4, "mmmm"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, characters(plan(c.memories, c.items)).toStdString()) << c.what;
}

TEST(Planner, TheSessionLengthIsKept) {
  EXPECT_EQ(50u, plan({known('k'), known('m'), known('r'), known('s'), known('u')}, 50).size());
  EXPECT_TRUE(plan({known('k')}, 0).empty());
  EXPECT_EQ(75, itemsForMinutes(5, 4));
  EXPECT_EQ(1, itemsForMinutes(0.01, 4));
}

TEST(Planner, NextNewCharacterFollowsTheOrder) {
  EXPECT_EQ(QLatin1Char('k'), nextNewCharacter(Order, {}));
  const std::vector<CharacterMemory> met = {known('k'), known('r')};
  EXPECT_EQ(QLatin1Char('m'), nextNewCharacter(Order, met));
  const std::vector<CharacterMemory> all = {known('k'), known('m'), known('r'), known('s'), known('u')};
  EXPECT_FALSE(nextNewCharacter(Order, all));
  // Every character met and known: the session is filled with known characters.
  EXPECT_EQ(QStringLiteral("kmrsu"), characters(plan(all, 5)));
}

TEST(Planner, HardeningInNoise) {
  CharacterMemory week = memory('k', 8, 1);
  CharacterMemory young = memory('m', 5, 1); // known, but for less than a week
  CharacterMemory stepped = memory('r', 20, 1);
  for (int i = 0; i < KnownRightAnswers; ++i)
    stepped.inNoise[0].add(1.0); // known at 20 dB
  const std::vector<CharacterMemory> memories = {week, young, stepped};

  // After the new character's 21 items, the hardened ones at their steps, each followed by a
  // known character in the same noise; 'm' is not hardened yet.
  QString focus;
  std::vector<double> snrs;
  const auto hardened = plan(memories, 40, true);
  for (std::size_t i = 21; i < 33; i += 2) {
    focus += hardened[i].character;
    snrs.push_back(hardened[i].snrDb.value_or(-99));
    EXPECT_EQ(hardened[i].snrDb, hardened[i + 1].snrDb);
  }
  EXPECT_EQ(QStringLiteral("krkrkr"), focus); // 'k' never reviewed in noise: lowest recall
  EXPECT_EQ((std::vector<double>{20, 10, 20, 10, 20, 10}), snrs);
  EXPECT_FALSE(hardened[33].snrDb);
  for (const auto& item : plan(memories, 40, false))
    EXPECT_FALSE(item.snrDb);
}

} // namespace
} // namespace lerno::review
