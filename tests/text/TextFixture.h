#pragma once
// The window set shown, with scripted message-loop steps and page files of our own.
#include "platform/MessageLoop.h"
#include "support/AppFixture.h"
#include "support/TestFiles.h"

#include <QFile>
#include <functional>

namespace lerno::test {

class TextFixture : public AppFixture {
protected:
  void SetUp() override {
    AppFixture::SetUp();
    showMainWindow();
    onProcess = [] {};
    onWait = [] { FAIL() << "waited with nothing scripted to end the wait"; };
    onWaitAtMost = [this](std::uint32_t ms) { clock.sleepMs(ms); }; // nothing arrives
    setMessageLoopHooks({[] { onProcess(); }, [] { onWait(); }, [](std::uint32_t ms) { onWaitAtMost(ms); }});
  }
  void TearDown() override {
    setMessageLoopHooks({});
    AppFixture::TearDown();
  }

  // A page file whose line i reads "<tag> <i>".
  static void writePage(const QString& name, int lines, const QByteArray& tag) {
    QByteArray bytes;
    for (int i = 1; i <= lines; ++i)
      bytes += tag + ' ' + QByteArray::number(i) + "\r\n";
    writeFile(name, bytes);
  }

  // What one message-loop step and one idle wait do in the test.
  static inline std::function<void()> onProcess;
  static inline std::function<void()> onWait;
  static inline std::function<void(std::uint32_t)> onWaitAtMost;
};

} // namespace lerno::test
