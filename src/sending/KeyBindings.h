#pragma once
// Which keys of the keyboard key the sidetone: a straight key, or the two paddles of an
// iambic keyer. USB adapters for keys and paddles present themselves as keyboards sending
// Left and Right Ctrl, or "[" and "]", so the two Ctrl keys must be told apart: Qt gives
// both as Qt::Key_Control and only the native codes say which one it was.
#include "sending/Keyer.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace lerno {

inline const QString SendingFileName = QStringLiteral("lerno-sending.ini");

// "Straight Key", "Iambic A", "Iambic B".
QString KeyerModeName(KeyerMode mode);

// One key as the keyboard reported it.
struct KeyStroke {
  int key = 0;                        // Qt::Key
  std::uint32_t nativeScanCode = 0;   // X11: the keycode; Windows: the scan code, 0x100 when extended
  std::uint32_t nativeVirtualKey = 0; // X11: the keysym
  QString name;                       // the key's own name ("A", "F5"), for any other key
};

// The name the bindings keep for a key: "Left Ctrl" and "Right Ctrl" (likewise Shift and
// Alt), "Space", or the key's own name. Left and right are told apart by the X11 keysym
// (Control_L, Control_R, ...), else by the X11 keycode or the Windows scan code; a side that
// cannot be told counts as left.
QString KeyName(const KeyStroke& stroke);

struct KeyBindings {
  QStringList straight = {QStringLiteral("Space"), QStringLiteral("Left Ctrl")};
  QStringList dit = {QStringLiteral("Left Ctrl"), QStringLiteral("[")};
  QStringList dah = {QStringLiteral("Right Ctrl"), QStringLiteral("]")};
  bool operator==(const KeyBindings&) const = default;
};

// The keyer input a key sends in a mode; none for a key that is not bound. The first straight
// key sends Dit and the second Dah, so that with both held the tone lasts until both are up.
// Swapped paddles exchange dit and dah.
std::optional<KeyInput> InputForKey(const KeyBindings& bindings, KeyerMode mode, bool swapPaddles,
                                    const QString& keyName);

// What the sending window keeps between runs.
struct SendingSettings {
  KeyerMode mode = KeyerMode::IambicB;
  bool swapPaddles = false;
  bool conditionsOnSidetone = false;
  int target = 0; // the index of the target kind
  KeyBindings keys;
  bool operator==(const SendingSettings&) const = default;
};

// A missing file or key gives the default; a key bound to nothing keeps its default. A value
// that cannot be read keeps its default too, and its key is added to `unreadable`
// ("SwapPaddles"); a file that is no settings file at all adds its own name.
SendingSettings LoadSendingSettings(const QString& path, QStringList* unreadable = nullptr);
// Empty on success, otherwise the platform's message: the file cannot be written. A file that
// is no settings file is kept beside the new one as NAME.unreadable.
QString SaveSendingSettings(const QString& path, const SendingSettings& settings);
// What the learner is told once of the values `unreadable` named.
QString UnreadableSettingsMessage(const QString& path, const QStringList& unreadable);

} // namespace lerno
