#pragma once
// Practice > "Sending Practice…" in the main window.
#include "sending/KeyingOutput.h"

#include <functional>
#include <memory>

class TfrmTester;

namespace lerno {

class SendingPracticeWindow;

// Adds the menu line; the window is made when it is first opened.
void installSendingPractice(TfrmTester& tester);
// Opens the window (the menu line's handler).
SendingPracticeWindow& showSendingPractice(TfrmTester& tester);

// What the window keys: the keyer and its sidetone at the output unless a test installs
// another (nullptr restores it). Taken when the window is made.
using KeyingOutputFactory = std::function<std::unique_ptr<KeyingOutput>()>;
void setKeyingOutputFactory(KeyingOutputFactory factory);

} // namespace lerno
