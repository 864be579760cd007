#include "sending/KeyBindings.h"

#include "platform/Errors.h"

#include <QSettings>

namespace lerno {
namespace {

// The keys that come as a left and a right one, and the codes of each side.
struct SidedKey {
  int key;
  const char* name;
  std::uint32_t leftKeysym, rightKeysym;     // X11
  std::uint32_t leftKeycode, rightKeycode;   // X11 with the evdev driver
  std::uint32_t leftScanCode, rightScanCode; // Windows, 0x100 for an extended key
};
constexpr SidedKey SidedKeys[] = {
    {Qt::Key_Control, "Ctrl", 0xffe3, 0xffe4, 37, 105, 0x1d, 0x11d},
    {Qt::Key_Shift, "Shift", 0xffe1, 0xffe2, 50, 62, 0x2a, 0x36},
    {Qt::Key_Alt, "Alt", 0xffe9, 0xffea, 64, 108, 0x38, 0x138},
};

bool IsRight(const SidedKey& sided, const KeyStroke& stroke) {
  if (stroke.nativeVirtualKey == sided.rightKeysym)
    return true;
  if (stroke.nativeVirtualKey == sided.leftKeysym)
    return false;
  return stroke.nativeScanCode == sided.rightKeycode || stroke.nativeScanCode == sided.rightScanCode;
}

const QString ModeKey = QStringLiteral("Sending/Mode");
const QString SwapKey = QStringLiteral("Sending/SwapPaddles");
const QString ConditionsKey = QStringLiteral("Sending/ConditionsOnSidetone");
const QString TargetKey = QStringLiteral("Sending/Target");
constexpr const char* ModeNames[] = {"straight", "iambic-a", "iambic-b"};

struct BindingKey {
  const char* key;
  QStringList KeyBindings::*field;
};
constexpr BindingKey BindingKeys[] = {{"Keys/Straight", &KeyBindings::straight},
                                      {"Keys/Dit", &KeyBindings::dit},
                                      {"Keys/Dah", &KeyBindings::dah}};

} // namespace

QString KeyerModeName(KeyerMode mode) {
  switch (mode) {
  case KeyerMode::Straight:
    return QStringLiteral("Straight Key");
  case KeyerMode::IambicA:
    return QStringLiteral("Iambic A");
  case KeyerMode::IambicB:
    break;
  }
  return QStringLiteral("Iambic B");
}

QString KeyName(const KeyStroke& stroke) {
  if (stroke.key == Qt::Key_Space)
    return QStringLiteral("Space");
  for (const SidedKey& sided : SidedKeys)
    if (stroke.key == sided.key)
      return (IsRight(sided, stroke) ? QStringLiteral("Right ") : QStringLiteral("Left ")) +
             QLatin1String(sided.name);
  return stroke.name;
}

std::optional<KeyInput> InputForKey(const KeyBindings& bindings, KeyerMode mode, bool swapPaddles,
                                    const QString& keyName) {
  if (keyName.isEmpty())
    return std::nullopt;
  if (mode == KeyerMode::Straight) {
    const qsizetype index = bindings.straight.indexOf(keyName);
    if (index < 0)
      return std::nullopt;
    return index == 0 ? KeyInput::Dit : KeyInput::Dah;
  }
  std::optional<KeyInput> input;
  if (bindings.dit.contains(keyName))
    input = KeyInput::Dit;
  else if (bindings.dah.contains(keyName))
    input = KeyInput::Dah;
  if (input && swapPaddles)
    input = *input == KeyInput::Dit ? KeyInput::Dah : KeyInput::Dit;
  return input;
}

SendingSettings LoadSendingSettings(const QString& path) {
  const QSettings file(path, QSettings::IniFormat);
  SendingSettings s;
  const QString mode = file.value(ModeKey).toString();
  for (int i = 0; i < 3; ++i)
    if (mode == QLatin1String(ModeNames[i]))
      s.mode = static_cast<KeyerMode>(i);
  s.swapPaddles = file.value(SwapKey, false).toBool();
  s.conditionsOnSidetone = file.value(ConditionsKey, false).toBool();
  bool ok = false;
  const int target = file.value(TargetKey).toInt(&ok);
  s.target = ok && target >= 0 ? target : 0;
  for (const BindingKey& binding : BindingKeys) {
    QStringList keys = file.value(QLatin1String(binding.key)).toStringList();
    keys.removeAll(QString());
    if (!keys.isEmpty())
      s.keys.*binding.field = keys;
  }
  return s;
}

QString SaveSendingSettings(const QString& path, const SendingSettings& s) {
  QSettings file(path, QSettings::IniFormat);
  file.setValue(ModeKey, QLatin1String(ModeNames[static_cast<int>(s.mode)]));
  file.setValue(SwapKey, s.swapPaddles);
  file.setValue(ConditionsKey, s.conditionsOnSidetone);
  file.setValue(TargetKey, s.target);
  for (const BindingKey& binding : BindingKeys)
    file.setValue(QLatin1String(binding.key), s.keys.*binding.field);
  file.sync();
  return file.status() == QSettings::NoError ? QString() : createFailedMessage(path);
}

} // namespace lerno
