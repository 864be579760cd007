#pragma once
// The whole window set with scripted surroundings: a capture audio output, a manual clock,
// recorded dialogs and errors, in a temporary working folder.
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "sound/CaptureBackend.h"
#include "sound/SoundUnit.h"
#include "support/QtPrinters.h"

#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace lerno::test {

// Dialogs that answer from a script and remember what they were asked.
class ScriptedDialogs : public Dialogs {
public:
  void error(const QString& text) override { errors << text; }
  void warning(const QString& text) override { warnings << text; }
  void information(const QString& text) override { informations << text; }
  bool confirm(const QString& caption, const QString& text) override {
    confirmations << caption + QStringLiteral(" | ") + text;
    return confirmAnswer;
  }
  std::optional<QString> openFileName() override { return fileToOpen; }
  std::optional<QFont> chooseFont(const QFont&) override { return fontToChoose; }

  QStringList errors, warnings, informations, confirmations;
  bool confirmAnswer = true;
  std::optional<QString> fileToOpen;
  std::optional<QFont> fontToChoose;
};

class AppFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the main window, which runs its show handler.
  void showMainWindow();

  TfrmTester& tester() { return *frmTester; }
  TfrmSoundUnit& sound() { return *frmSoundUnit; }
  // The engine's lengths at 12 words per minute, as the speed calculation sets them.
  void useTwelveWpmLengths() {
    sound().DahLen = 3600;
    sound().CharGapLen = 2400;
    sound().WordGapLen = 4800;
  }

  ManualClock clock;
  ScriptedDialogs dialogs;
  // What the sound engine said in a status line, in order (it still goes where it goes).
  QStringList notices;
  CaptureBackend* capture = nullptr; // owned by the sound engine
  QTemporaryDir workDir;
  QString previousDir;
  // Set in a derived SetUp before calling AppFixture::SetUp to simulate a failed open.
  int audioOpenResult = 0;
  // Set likewise for an output other than the capture (`capture` then stays null).
  std::function<std::unique_ptr<AudioBackend>()> makeBackend;
};

} // namespace lerno::test
