/*
 * Checks that HeldKeys turns raw key events into at most one press and one release per keyer
 * input. Each step passes a key name, the input that key is bound to at that moment and the
 * keyboard's repeat flag to down or up, then compares the KeyAction it returns. Press and Release
 * mean the input changed state, Taken means the event was swallowed, and Ignored leaves the key to
 * its usual handling. The second test checks that releaseAll lets go of everything and forgets
 * which keys were held.
 */
#include "sending/HeldKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace lerno {
namespace {

// Short names for the two inputs keep each step of the tables on one line.
constexpr auto D = KeyInput::Dit, A = KeyInput::Dah;
// An empty optional stands for a key that keys no input at that event.
constexpr std::optional<KeyInput> Unbound;

struct Step {
  bool down;
  const char* key;
  std::optional<KeyInput> input; // what the key keys at this event
  // The cases expect a repeat to be taken whether or not this flag marks it as one.
  bool autoRepeat;
  KeyAction expected;
};
// Taken is handled but presses and releases nothing; Ignored, all defaults, is not handled at all.
const KeyAction Taken{true, {}, {}}, Ignored{};
// Press fills the second field, Release the third, so each helper names exactly one input change.
KeyAction Press(KeyInput input) { return {true, input, {}}; }
KeyAction Release(KeyInput input) { return {true, {}, input}; }

TEST(HeldKeys, EachInputGoesDownAndUpOnceWhateverTheKeysDo) {
  const struct {
    const char* what;
    std::vector<Step> steps;
  } cases[] = {
      {"a press and a release",
       {{true, "Space", D, false, Press(D)}, {false, "Space", D, false, Release(D)}}},
      {"a key that is not bound goes on as usual",
       {{true, "A", Unbound, false, Ignored}, {false, "A", Unbound, false, Ignored}}},
      {"the keyboard's repeats",
       {{true, "Space", D, false, Press(D)},
        {false, "Space", D, true, Taken},
        {true, "Space", D, true, Taken},
        {false, "Space", D, false, Release(D)}}},
      {"a repeat not marked as one",
       {{true, "Space", D, false, Press(D)},
        {true, "Space", D, false, Taken},
        {false, "Space", D, false, Release(D)}}},
      {"two keys of one input: up when both are",
       {{true, "Left Ctrl", D, false, Press(D)},
        {true, "[", D, false, Taken},
        {false, "Left Ctrl", D, false, Taken},
        {false, "[", D, false, Release(D)}}},
      {"a key is let go as what it keyed, though unbound since",
       {{true, "Left Ctrl", A, false, Press(A)}, {false, "Left Ctrl", Unbound, false, Release(A)}}},
      {"the release of a key pressed elsewhere",
       {{false, "Space", D, false, Taken}, {false, "B", Unbound, false, Ignored}}},
  };
  for (const auto& c : cases) {
    // A fresh HeldKeys for each case, so keys held at the end of one case cannot affect the next.
    HeldKeys keys;
    for (std::size_t i = 0; i < c.steps.size(); ++i) {
      const Step& s = c.steps[i];
      const QString name = QLatin1String(s.key);
      const KeyAction action = s.down ? keys.down(name, s.input, s.autoRepeat) : keys.up(name, s.input, s.autoRepeat);
      // The step index in the message shows which event of the sequence went wrong.
      EXPECT_EQ(action, s.expected) << c.what << ", step " << i;
    }
  }
}

TEST(HeldKeys, LettingGoOfEverythingReleasesEachInputOnceAndForgetsTheKeys) {
  HeldKeys keys;
  keys.down(QStringLiteral("Left Ctrl"), D, false);
  keys.down(QStringLiteral("["), D, false);
  keys.down(QStringLiteral("Right Ctrl"), A, false);
  // D is held by two keys but comes back once, so the result holds each input once, not each key.
  EXPECT_EQ(keys.releaseAll(), (std::vector<KeyInput>{D, A}));
  // After releaseAll the key is no longer held, so its later up changes nothing.
  EXPECT_EQ(keys.up(QStringLiteral("Left Ctrl"), D, false), Taken) << "released already";
  EXPECT_TRUE(keys.releaseAll().empty());
  // Because the keys were forgotten, a new down counts as a fresh press.
  EXPECT_EQ(keys.down(QStringLiteral("Left Ctrl"), D, false), Press(D)) << "goes down afresh";
}

} // namespace
} // namespace lerno
