// The keys read straight from the display server: which keys that path reads, and how it keys.
#include "sending/DirectKeys.h"

#include <gtest/gtest.h>

#include <vector>

namespace lerno {
namespace {

TEST(DirectKeys, ReadsTheKeysThatKeyByTheNamesTheBindingsKeep) {
  const struct {
    std::uint32_t keycode, keysym;
    const char* name; // none: left to the window
  } cases[] = {
      {65, 0x20, "Space"},       {34, 0x5b, "["},           {35, 0x5d, "]"},
      {38, 0x61, "A"},           {59, 0x2c, ","},           {37, 0xffe3, "Left Ctrl"},
      {105, 0xffe4, "Right Ctrl"}, {50, 0xffe1, "Left Shift"}, {108, 0xffea, "Right Alt"},
      {36, 0xff0d, nullptr},     {67, 0xffbe, nullptr},     {0, 0, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<KeyStroke> stroke = DirectStroke(c.keycode, c.keysym);
    if (!c.name) {
      EXPECT_FALSE(stroke) << std::hex << c.keysym;
      continue;
    }
    ASSERT_TRUE(stroke) << c.name;
    EXPECT_EQ(KeyName(*stroke), QLatin1String(c.name));
  }
}

struct Keyed {
  KeyInput input;
  bool down;
  bool operator==(const Keyed&) const = default;
};

class RecordingOutput final : public KeyingOutput {
public:
  void setKeyer(KeyerMode, int) override {}
  void press(KeyInput) override { ADD_FAILURE() << "the window's own path"; }
  void release(KeyInput) override { ADD_FAILURE() << "the window's own path"; }
  void stop() override {}
  void keyDirect(KeyInput input, bool down) override { keyed.push_back({input, down}); }
  std::vector<Keyed> keyed;
};

constexpr std::uint32_t Space = 0x20, Bracket = 0x5b, Letter = 0x61;

TEST(DirectKeys, KeysOnlyWhileArmedEachInputOnceWithTheBindingsOfNow) {
  RecordingOutput out;
  DirectKeys keys(out);
  keys.setup({KeyBindings{}, KeyerMode::Straight, false});
  keys.keyEvent(65, Space, true);
  EXPECT_TRUE(out.keyed.empty()) << "the key area does not have the focus";

  keys.arm(true);
  keys.keyEvent(65, Space, true);
  keys.keyEvent(65, Space, true); // held: the keyboard repeats
  keys.keyEvent(38, Letter, true); // not bound
  keys.keyEvent(65, Space, false);
  EXPECT_EQ(out.keyed, (std::vector<Keyed>{{KeyInput::Dit, true}, {KeyInput::Dit, false}}));

  out.keyed.clear();
  keys.setup({KeyBindings{}, KeyerMode::IambicB, true});
  keys.keyEvent(34, Bracket, true);
  keys.keyEvent(34, Bracket, false);
  EXPECT_EQ(out.keyed, (std::vector<Keyed>{{KeyInput::Dah, true}, {KeyInput::Dah, false}})) << "swapped paddles";
}

// The window lets go of the inputs when the focus leaves; a key held then and pressed again
// after the focus came back is a new press, not a repeat.
TEST(DirectKeys, AKeyHeldWhenTheFocusLeftKeysAgainWhenItComesBack) {
  RecordingOutput out;
  DirectKeys keys(out);
  keys.setup({KeyBindings{}, KeyerMode::Straight, false});
  keys.arm(true);
  keys.keyEvent(65, Space, true);
  keys.arm(false);
  keys.keyEvent(65, Space, false); // let go elsewhere
  keys.arm(true);
  keys.keyEvent(65, Space, true);
  EXPECT_EQ(out.keyed, (std::vector<Keyed>{{KeyInput::Dit, true}, {KeyInput::Dit, true}}));
}

} // namespace
} // namespace lerno
