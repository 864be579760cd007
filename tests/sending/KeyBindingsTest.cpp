/*
 * Tests the sending settings module in three parts. KeyName builds a key's name from a KeyStroke
 * and tells the left and right Ctrl, Shift and Alt apart. InputForKey maps a key name to dit, dah
 * or nothing for a keyer mode and paddle swap, using default-constructed bindings.
 * LoadSendingSettings and SaveSendingSettings round-trip the settings through a file: values that
 * cannot be read fall back to their defaults one by one and are named, and a file that cannot be
 * read at all is named by its file name and set aside.
 */
#include "sending/KeyBindings.h"

#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lerno {
namespace {

// When the stroke carries text or a key without a side, the name is a plain one such as Space, [
// or F5; the side suffix applies only to modifiers.
TEST(KeyBindings, NamesTheSideOfCtrlShiftAndAltFromTheNativeCodes) {
  const struct {
    KeyStroke stroke;
    const char* name;
  } cases[] = {
      {{Qt::Key_Control, 37, 0xffe3, {}}, "Left Ctrl"}, // X11: keycode and keysym
      {{Qt::Key_Control, 105, 0xffe4, {}}, "Right Ctrl"},
      {{Qt::Key_Control, 0, 0xffe4, {}}, "Right Ctrl"},   // the keysym alone
      {{Qt::Key_Control, 105, 0, {}}, "Right Ctrl"},      // the keycode alone
      {{Qt::Key_Control, 0x11d, 0x11, {}}, "Right Ctrl"}, // Windows: extended scan code
      {{Qt::Key_Control, 0x1d, 0x11, {}}, "Left Ctrl"},
      {{Qt::Key_Control, 0, 0, {}}, "Left Ctrl"}, // cannot be told: left
      {{Qt::Key_Shift, 62, 0xffe2, {}}, "Right Shift"},
      {{Qt::Key_Alt, 64, 0xffe9, {}}, "Left Alt"},
      {{Qt::Key_Space, 65, 0x20, QStringLiteral(" ")}, "Space"},
      {{Qt::Key_BracketLeft, 34, 0x5b, QStringLiteral("[")}, "["},
      {{Qt::Key_F5, 71, 0xffc2, QStringLiteral("F5")}, "F5"},
  };
  // Printing the expected name and scan code lets a failing row be found among rows that share a
  // name.
  for (const auto& c : cases)
    EXPECT_EQ(KeyName(c.stroke), QLatin1String(c.name)) << c.name << " " << c.stroke.nativeScanCode;
}

// With the default bindings, Straight mode keys dit on Space and dah on Left Ctrl. IambicA and
// IambicB take dit from Left Ctrl or [ and dah from Right Ctrl or ]. An empty name binds nothing.
TEST(KeyBindings, KeysSendTheirInputInEachMode) {
  const KeyBindings keys;
  const auto D = KeyInput::Dit, A = KeyInput::Dah;
  const std::optional<KeyInput> none;
  const struct {
    KeyerMode mode;
    bool swap;
    const char* key;
    std::optional<KeyInput> input;
  } cases[] = {
      {KeyerMode::Straight, false, "Space", D},
      {KeyerMode::Straight, false, "Left Ctrl", A},
      {KeyerMode::Straight, false, "Right Ctrl", none},
      {KeyerMode::Straight, false, "[", none},
      {KeyerMode::IambicB, false, "Left Ctrl", D},
      {KeyerMode::IambicB, false, "Right Ctrl", A},
      {KeyerMode::IambicA, false, "[", D},
      {KeyerMode::IambicA, false, "]", A},
      {KeyerMode::IambicB, false, "Space", none},
      {KeyerMode::IambicB, false, "", none},
      {KeyerMode::IambicB, true, "Left Ctrl", A},
      {KeyerMode::IambicA, true, "]", D},
      {KeyerMode::Straight, true, "Space", D},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InputForKey(keys, c.mode, c.swap, QLatin1String(c.key)), c.input)
        << c.key << " mode " << static_cast<int>(c.mode) << " swap " << c.swap;
}

TEST(KeyBindings, SettingsComeBackAsSavedAndDefaultWhenMissingOrUnreadable) {
  QTemporaryDir dir;
  const QString path = dir.filePath(SendingFileName);
  // The temporary directory starts empty, so the file is missing and every value takes its
  // default.
  EXPECT_EQ(LoadSendingSettings(path), SendingSettings{});

  SendingSettings saved;
  saved.mode = KeyerMode::IambicA;
  saved.swapPaddles = true;
  saved.conditionsOnSidetone = true;
  saved.target = 3;
  saved.keys.straight = {QStringLiteral("Right Shift")};
  // A comma and a quote inside names check that the lists survive the file's own separators and
  // quoting.
  saved.keys.dit = {QStringLiteral(","), QStringLiteral("Left Alt")}; // a comma inside a list
  saved.keys.dah = {QStringLiteral("."), QStringLiteral("\"")};
  // An empty string from SaveSendingSettings means the write succeeded.
  EXPECT_EQ(SaveSendingSettings(path, saved), QString());
  EXPECT_EQ(LoadSendingSettings(path), saved);

  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // A mode that does not exist, a negative target and an empty Dit list each fall back to their
  // defaults, so the whole result equals a default SendingSettings.
  file.write("[Sending]\nMode=sideways\nTarget=-4\n[Keys]\nDit=\n");
  file.close();
  EXPECT_EQ(LoadSendingSettings(path), SendingSettings{});
}

TEST(KeyBindings, UnreadableValuesKeepTheirDefaultsAndAreNamedOnce) {
  QTemporaryDir dir;
  const QString path = dir.filePath(SendingFileName);
  const struct {
    const char* name;
    QByteArray content;
    QStringList unreadable;
    SendingSettings expected;
  } cases[] = {
      {"not a choice", "[Sending]\nSwapPaddles=maybe\nConditionsOnSidetone=2\nMode=straight\n",
       {"SwapPaddles", "ConditionsOnSidetone"}, [] { SendingSettings s; s.mode = KeyerMode::Straight; return s; }()},
      {"choices spelt otherwise", "[Sending]\nSwapPaddles=TRUE\nConditionsOnSidetone=1\n", {},
       [] { SendingSettings s; s.swapPaddles = s.conditionsOnSidetone = true; return s; }()},
      {"an unknown mode and target", "[Sending]\nMode=sideways\nTarget=-4\n", {"Mode", "Target"}, {}},
      {"binary", QByteArray("\x00\x01[\xff\xfe\x00=\x02\n\x89PNG\r\n\x1a\n", 16), {SendingFileName}, {}},
  };
  // Every case overwrites the same path, so each one starts from its own content alone.
  for (const auto& c : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(c.content);
    file.close();
    QStringList unreadable;
    EXPECT_EQ(LoadSendingSettings(path, &unreadable), c.expected) << c.name;
    // Names come in the order the keys appear in the file; TRUE, 1 and lower-case straight are
    // read as valid, while maybe and 2 are not.
    EXPECT_EQ(unreadable, c.unreadable) << c.name;
    // Saved, the defaults stand in for what could not be read; the file reads cleanly again.
    EXPECT_EQ(SaveSendingSettings(path, c.expected), QString()) << c.name;
    unreadable.clear();
    // The second load reports nothing unreadable, which shows the save wrote only readable values.
    EXPECT_EQ(LoadSendingSettings(path, &unreadable), c.expected) << c.name;
    EXPECT_EQ(unreadable, QStringList()) << c.name;
  }
  // The binary file is kept aside, not lost.
  EXPECT_TRUE(QFile::exists(path + QStringLiteral(".unreadable")));
  // The message quotes only the file's name, not its directory, then lists the names separated by
  // commas and ends with a full stop.
  EXPECT_EQ(UnreadableSettingsMessage(path, {"SwapPaddles", "Mode"}),
            QStringLiteral("Some values in \"lerno-sending.ini\" could not be read and keep their defaults: "
                           "SwapPaddles, Mode."));
}

} // namespace
} // namespace lerno
