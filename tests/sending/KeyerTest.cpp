/*
 * Tests Keyer, which turns dit and dah paddle presses and releases, each stamped with a sample
 * time, into ToneEdges that switch the tone on and off. KeyEvents drives a Keyer from a
 * letter-coded list of events, then advances it to a late time so every pending element is sent.
 * Elements renders the resulting edges as compact text, so the outcomes of iambic A and B can be
 * compared as strings. Further tests check straight keying, that edges appear only once the clock
 * reaches them, that speed changes take effect at the next element, and that a zero dit length
 * still advances the clock.
 */
#include "sending/Keyer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace lerno {

// Lets gtest print an edge as on@ or off@ followed by its time when a comparison fails; it sits in
// lerno so argument-dependent lookup finds it.
void PrintTo(const ToneEdge& edge, std::ostream* os) { *os << (edge.down ? "on@" : "off@") << edge.at; }

namespace {

// With a 100-sample dit, a dah lasts 300, each space 100, and held dits start every 200 samples,
// as ".0 .200" shows.
constexpr std::int32_t Dit = 100; // samples

struct Event {
  std::int64_t at;
  char key; // 'i' dit paddle, 'a' dah paddle; upper case presses, lower case releases
};

// The elements the edges make, each with its start: ".0 -200"; a tone of any other length
// shows as "?<length>@<start>".
std::string Elements(const std::vector<ToneEdge>& edges) {
  std::string text;
  // Edges are read in on/off pairs; the i + 1 bound stops before an unpaired last edge.
  for (std::size_t i = 0; i + 1 < edges.size(); i += 2) {
    EXPECT_TRUE(edges[i].down && !edges[i + 1].down) << "edges alternate";
    // For example, edges at 0 and 300 give a length of 300, three dits, and render as "-0".
    const std::int64_t length = edges[i + 1].at - edges[i].at;
    if (!text.empty())
      text += ' ';
    if (length == Dit || length == 3 * Dit) {
      text += length == Dit ? '.' : '-';
    } else {
      text += '?';
      text.append(std::to_string(length)).append(1, '@');
    }
    text.append(std::to_string(edges[i].at));
  }
  // An odd count means the last on edge has no matching off.
  if (edges.size() % 2)
    text += " (tone still on)";
  return text;
}

std::vector<ToneEdge> KeyEvents(KeyerMode mode, const std::vector<Event>& events, std::int64_t until) {
  Keyer keyer(mode, Dit);
  std::vector<ToneEdge> edges;
  for (const Event& e : events) {
    const KeyInput input = (e.key == 'i' || e.key == 'I') ? KeyInput::Dit : KeyInput::Dah;
    if (e.key == 'I' || e.key == 'A')
      keyer.Press(input, e.at, edges);
    else
      keyer.Release(input, e.at, edges);
  }
  // The time passed here must lie beyond the last element and its space, or the Idle check that
  // follows fails.
  keyer.AdvanceTo(until, edges);
  EXPECT_TRUE(keyer.Idle());
  return edges;
}

TEST(Keyer, IambicModesTurnPaddleEventsIntoExactElements) {
  const struct {
    const char* name;
    std::vector<Event> events;
    const char* modeA;
    const char* modeB;
  } cases[] = {
      {"a held dit repeats until let go", {{0, 'I'}, {250, 'i'}}, ".0 .200", ".0 .200"},
      {"a short dah tap sends a whole dah", {{0, 'A'}, {50, 'a'}}, "-0", "-0"},
      {"let go exactly as the space ends: no more", {{0, 'I'}, {200, 'i'}}, ".0", ".0"},
      {"dit memory: a dit tapped during a dah follows it",
       {{0, 'A'}, {100, 'I'}, {150, 'i'}, {350, 'a'}}, "-0 .400", "-0 .400"},
      {"dah memory: a dah tapped during a dit follows it",
       {{0, 'I'}, {50, 'A'}, {80, 'a'}, {150, 'i'}}, ".0 -200", ".0 -200"},
      {"a dit tapped again in the space is remembered", {{0, 'I'}, {10, 'i'}, {150, 'I'}, {160, 'i'}},
       ".0 .200", ".0 .200"},
      {"a squeeze alternates, first paddle first", {{0, 'A'}, {10, 'I'}, {1050, 'i'}, {1050, 'a'}},
       "-0 .400 -600 .1000", "-0 .400 -600 .1000 -1200"},
      {"squeeze let go during a dah: B adds a dit", {{0, 'I'}, {10, 'A'}, {300, 'i'}, {300, 'a'}},
       ".0 -200", ".0 -200 .600"},
      {"squeeze let go during a dit: B adds a dah", {{0, 'I'}, {10, 'A'}, {650, 'a'}, {650, 'i'}},
       ".0 -200 .600", ".0 -200 .600 -800"},
      // B heard the dit paddle down during the first dah.
      {"dit let go in a squeeze: A repeats the dah", {{0, 'I'}, {10, 'A'}, {250, 'i'}, {1150, 'a'}},
       ".0 -200 -600 -1000", ".0 -200 .600 -800"},
      {"a press after a rest starts at once", {{0, 'I'}, {10, 'i'}, {1003, 'A'}, {1010, 'a'}},
       ".0 -1003", ".0 -1003"},
  };
  for (const auto& c : cases) {
    // 5000 samples is well past the end of every case's keying.
    EXPECT_EQ(Elements(KeyEvents(KeyerMode::IambicA, c.events, 5000)), c.modeA) << "A: " << c.name;
    EXPECT_EQ(Elements(KeyEvents(KeyerMode::IambicB, c.events, 5000)), c.modeB) << "B: " << c.name;
  }
}

TEST(Keyer, StraightKeyPassesThrough) {
  const std::vector<ToneEdge> edges = KeyEvents(
      KeyerMode::Straight,
      {{5, 'I'}, {137, 'i'}, {300, 'A'}, {310, 'I'}, {320, 'a'}, {905, 'i'}, {1000, 'A'}, {1040, 'A'}, {1100, 'a'}},
      5000);
  // In straight mode the tone comes on at the first press of either input and goes off only when
  // both are up. The overlap from 300 to 905 therefore makes one tone, and the second press at
  // 1040 adds no edge.
  EXPECT_EQ(edges, (std::vector<ToneEdge>{{5, true}, {137, false}, {300, true}, {905, false}, {1000, true},
                                          {1100, false}}));
}

TEST(Keyer, EdgesComeAsTheClockReachesThemAndSpeedChangesAtTheNextElement) {
  Keyer keyer(KeyerMode::IambicB, Dit);
  std::vector<ToneEdge> edges;
  keyer.Press(KeyInput::Dah, 0, edges);
  keyer.AdvanceTo(299, edges);
  // The dah that started at 0 ends at 300, so at 299 only its on edge has come.
  EXPECT_EQ(edges, (std::vector<ToneEdge>{{0, true}}));
  EXPECT_TRUE(keyer.ToneOn());
  // The dah under way keeps its old length, but the space after it already uses 50, so the next
  // dah starts at 350 and lasts 150, ending at 500.
  keyer.SetDitLength(50);
  keyer.AdvanceTo(300, edges);
  EXPECT_FALSE(keyer.ToneOn());
  // Release also runs the clock on to 420, which produces the on edge at 350 before the check that
  // follows.
  keyer.Release(KeyInput::Dah, 420, edges);
  EXPECT_EQ(edges, (std::vector<ToneEdge>{{0, true}, {300, false}, {350, true}}));
  keyer.AdvanceTo(549, edges);
  EXPECT_EQ(edges, (std::vector<ToneEdge>{{0, true}, {300, false}, {350, true}, {500, false}}));
  // The 50-sample space after the second dah runs until 550, so the keyer is not idle yet.
  EXPECT_FALSE(keyer.Idle());
  keyer.AdvanceTo(550, edges);
  EXPECT_TRUE(keyer.Idle());
  // The dit length is 14400 samples over the speed in wpm: 14400 / 35 is about 411.4, which gives
  // 411.
  EXPECT_EQ(KeyerDitLength(12), 1200);
  EXPECT_EQ(KeyerDitLength(35), 411);
}

TEST(Keyer, ADitOfNoLengthStillMovesTheClockOn) {
  // With a zero dit length, each element and space still takes one sample, so edges fall at 0, 1,
  // 2 and 3.
  Keyer keyer(KeyerMode::IambicA, 0);
  std::vector<ToneEdge> edges;
  keyer.Press(KeyInput::Dit, 0, edges);
  keyer.AdvanceTo(3, edges);
  EXPECT_EQ(edges, (std::vector<ToneEdge>{{0, true}, {1, false}, {2, true}, {3, false}}));
}

} // namespace
} // namespace lerno
