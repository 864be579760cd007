/*
 * Checks that planReviewAudio keeps only the characters due today, puts the lowest recall first
 * with ties in the order string's order, and lays each out as Morse, a pause, then its spoken
 * name, with a second kind of pause between characters. Each plan is flattened to a short string,
 * so every case compares against one expected text.
 */
#include "review/ReviewAudio.h"

#include <gtest/gtest.h>

namespace lerno::review {
namespace {

const QDate Today(2026, 12, 17);

// A character last reviewed `daysAgo` with the given stability (days).
CharacterMemory memory(char character, double stability, int daysAgo) {
  CharacterMemory m;
  m.character = QLatin1Char(character);
  // Difficulty stays at 5 in every case, so only stability and days since the last review set a
  // character's recall.
  m.clean.memory = MemoryState{stability, 5};
  m.clean.lastReview = Today.addDays(-daysAgo);
  return m;
}

// The parts as text: a character for Morse, "_" for the pause before a name, "|" between
// characters, "(x)" for a spoken name.
std::string shape(const std::vector<ReviewAudioPart>& parts) {
  std::string s;
  for (const auto& part : parts) {
    switch (part.kind) {
    case ReviewAudioPart::Morse: s += part.character.toLatin1(); break;
    case ReviewAudioPart::Name: s += std::string("(") + part.character.toLatin1() + ")"; break;
    case ReviewAudioPart::Silence:
      // A silence of any other length fails here and is then drawn as "|".
      EXPECT_TRUE(part.samples == NamePause || part.samples == NextCharacterPause) << part.samples;
      s += part.samples == NamePause ? "_" : "|";
      break;
    }
  }
  return s;
}

TEST(ReviewAudio, PlansTodaysDueCharactersLowestRecallFirst) {
  const struct {
    const char* what;
    std::vector<CharacterMemory> memories;
    const char* expected;
  } cases[] = {
      {"nothing recorded", {}, ""},
      {"nothing due: recall still above 90 %", {memory('k', 30, 1), memory('m', 10, 5)}, ""},
      {"one due among known ones", {memory('k', 30, 1), memory('m', 2, 5)}, "m_(m)"},
      {"lowest recall first, a pause between characters",
       {memory('k', 2, 5), memory('m', 30, 1), memory('r', 2, 20), memory('s', 1, 3)},
       "r_(r)|s_(s)|k_(k)"},
      {"equal recall: in the order's order", {memory('r', 2, 9), memory('k', 2, 9)}, "k_(k)|r_(r)"},
  };
  for (const auto& c : cases) {
    // The order string breaks ties: r and k at equal recall give k first.
    const PlanRequest request{c.memories, Today, QStringLiteral("kmrsu")};
    EXPECT_EQ(shape(planReviewAudio(request)), c.expected) << c.what;
  }
}

} // namespace
} // namespace lerno::review
