#pragma once
// Practice > "Sending Practice…" in the main window.
#include "sending/KeyingOutput.h"

#include <functional>
#include <memory>

namespace lerno {

class PracticeHost;
class SendingPracticeWindow;

// Adds the menu line; the window is made when it is first opened.
void installSendingPractice(PracticeHost& host);
// The window, wired to the host's sound engine and record (hidden until shown).
SendingPracticeWindow* makeSendingPractice(PracticeHost& host);

// What the window keys while it is open: the sound engine's keyer and sidetone
// (TfrmSoundUnit::startKeying and stopKeying) unless a test installs another (an empty source
// restores it). Taken when the window is made.
struct KeyingSource {
  std::function<KeyingOutput&()> start;
  std::function<void()> stop;
};
void setKeyingSource(KeyingSource source);

} // namespace lerno
