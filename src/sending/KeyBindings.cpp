/*
 * Names keys the way the bindings store them, maps a named key to a keyer input, and loads and
 * saves the sending settings as an INI file through QSettings. KeyName tells left modifiers from
 * right ones by the native codes in SidedKeys; InputForKey then looks that name up in KeyBindings.
 * Loading keeps each default it cannot read and collects the unreadable keys for
 * UnreadableSettingsMessage. A file holding control characters is skipped on load and moved aside
 * on save.
 */
#include "sending/KeyBindings.h"

#include "platform/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>
#include <iterator>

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

// The keysym decides either way when it matches; only otherwise are keycode and scan code
// compared, and no match counts as left. For example Windows Right Ctrl, with scan code 0x11d, is
// right.
bool IsRight(const SidedKey& sided, const KeyStroke& stroke) {
  if (stroke.nativeVirtualKey == sided.rightKeysym)
    return true;
  if (stroke.nativeVirtualKey == sided.leftKeysym)
    return false;
  return stroke.nativeScanCode == sided.rightKeycode || stroke.nativeScanCode == sided.rightScanCode;
}

// The part after the last slash is what Unreadable reports to the learner.
const QString ModeKey = QStringLiteral("Sending/Mode");
const QString SwapKey = QStringLiteral("Sending/SwapPaddles");
const QString ConditionsKey = QStringLiteral("Sending/ConditionsOnSidetone");
const QString TargetKey = QStringLiteral("Sending/Target");
// In KeyerMode order: the index is cast to the mode on load and back on save, so the two orders
// must match.
constexpr const char* ModeNames[] = {"straight", "iambic-a", "iambic-b"};

struct BindingKey {
  const char* key;
  QStringList KeyBindings::*field;
};
// Pointers to members let one loop load, and one save, all three lists.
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
  // IambicB breaks out, so the final return also covers any value outside the enum.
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
    // With the defaults, Space sends Dit and Left Ctrl Dah.
    return index == 0 ? KeyInput::Dit : KeyInput::Dah;
  }
  std::optional<KeyInput> input;
  // dit is searched first, so a key listed in both is a dit before any swap.
  if (bindings.dit.contains(keyName))
    input = KeyInput::Dit;
  else if (bindings.dah.contains(keyName))
    input = KeyInput::Dah;
  if (input && swapPaddles)
    input = *input == KeyInput::Dit ? KeyInput::Dah : KeyInput::Dit;
  return input;
}

namespace {

// Control characters (binary content): Qt reads keys out of them that it then cannot write
// back, and refuses to save the file at all.
bool IsNoSettingsFile(const QString& path) {
  QFile file(path);
  // A file that cannot be opened, including a missing one, counts as a settings file.
  if (!file.open(QIODevice::ReadOnly))
    return false;
  // Only the first mebibyte is checked; tab, CR and LF are allowed, other bytes below 0x20 and
  // 0x7f are not.
  const QByteArray content = file.read(1 << 20);
  return std::any_of(content.begin(), content.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7f;
  });
}

// The key's name without its group, as the learner reads it in the file.
QString Unreadable(const QString& key) { return key.section(QLatin1Char('/'), -1); }

// Only "true" and "false" (and 1 and 0) are a choice; "maybe" is not.
void ReadFlag(const QSettings& file, const QString& key, bool& flag, QStringList& unreadable) {
  if (!file.contains(key))
    return;
  // Case and surrounding spaces are ignored, so " TRUE " reads as true.
  const QString value = file.value(key).toString().trimmed().toLower();
  if (value == QLatin1String("true") || value == QLatin1String("1"))
    flag = true;
  else if (value == QLatin1String("false") || value == QLatin1String("0"))
    flag = false;
  else
    unreadable << Unreadable(key);
}

} // namespace

SendingSettings LoadSendingSettings(const QString& path, QStringList* unreadableOut) {
  const QSettings file(path, QSettings::IniFormat);
  SendingSettings s;
  QStringList unreadable;
  // The file's own name is reported in place of key names, which UnreadableSettingsMessage checks
  // for.
  if (IsNoSettingsFile(path)) {
    if (unreadableOut)
      *unreadableOut << QFileInfo(path).fileName();
    return s;
  }
  if (file.contains(ModeKey)) {
    const QString mode = file.value(ModeKey).toString();
    const auto* known = std::find_if(std::begin(ModeNames), std::end(ModeNames),
                                     [&](const char* name) { return mode == QLatin1String(name); });
    // Unlike the flags, the mode name must match exactly, case included.
    if (known == std::end(ModeNames))
      unreadable << Unreadable(ModeKey);
    else
      s.mode = static_cast<KeyerMode>(known - std::begin(ModeNames));
  }
  ReadFlag(file, SwapKey, s.swapPaddles, unreadable);
  ReadFlag(file, ConditionsKey, s.conditionsOnSidetone, unreadable);
  if (file.contains(TargetKey)) {
    bool ok = false;
    const int target = file.value(TargetKey).toInt(&ok);
    // A non-number or a negative target keeps the default 0 and is reported.
    if (ok && target >= 0)
      s.target = target;
    else
      unreadable << Unreadable(TargetKey);
  }
  // Binding lists are never reported: a missing or empty list simply keeps its default.
  if (unreadableOut)
    *unreadableOut << unreadable;
  for (const BindingKey& binding : BindingKeys) {
    QStringList keys = file.value(QLatin1String(binding.key)).toStringList();
    // Blank entries are removed, so a list of only blanks counts as unbound.
    keys.removeAll(QString());
    if (!keys.isEmpty())
      s.keys.*binding.field = keys;
  }
  return s;
}

QString SaveSendingSettings(const QString& path, const SendingSettings& s) {
  if (IsNoSettingsFile(path)) {
    // Kept aside, not lost; the settings are written anew.
    const QString aside = path + QStringLiteral(".unreadable");
    // The old aside file is removed first, since QFile::rename does not overwrite; if the rename
    // still fails, nothing is written.
    QFile::remove(aside);
    if (!QFile::rename(path, aside))
      return createFailedMessage(path);
  }
  QSettings file(path, QSettings::IniFormat);
  file.setValue(ModeKey, QLatin1String(ModeNames[static_cast<int>(s.mode)]));
  file.setValue(SwapKey, s.swapPaddles);
  file.setValue(ConditionsKey, s.conditionsOnSidetone);
  file.setValue(TargetKey, s.target);
  for (const BindingKey& binding : BindingKeys)
    file.setValue(QLatin1String(binding.key), s.keys.*binding.field);
  // Writes now, so status() reports a write failure here rather than when file is destroyed.
  file.sync();
  return file.status() == QSettings::NoError ? QString() : createFailedMessage(path);
}

QString UnreadableSettingsMessage(const QString& path, const QStringList& unreadable) {
  const QString name = QFileInfo(path).fileName();
  if (unreadable.isEmpty())
    return QString();
  // The file-name entry wins: a broken file gives only the defaults message, whatever else is
  // listed.
  if (unreadable.contains(name))
    return QStringLiteral("\"%1\" could not be read: the sending settings start from their defaults, and the file is "
                          "kept as \"%1.unreadable\" when they are next saved.")
        .arg(name);
  return QStringLiteral("Some values in \"%1\" could not be read and keep their defaults: %2.")
      .arg(name, unreadable.join(QStringLiteral(", ")));
}

} // namespace lerno
