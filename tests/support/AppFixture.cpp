#include "support/AppFixture.h"

#include "platform/Errors.h"

#include <QCoreApplication>
#include <QDir>

namespace lerno::test {
namespace {
ScriptedDialogs* activeDialogs = nullptr;
void recordError(const QString& message) { activeDialogs->errors << message; }
} // namespace

void AppFixture::SetUp() {
  ASSERT_TRUE(workDir.isValid());
  previousDir = QDir::currentPath();
  QDir::setCurrent(workDir.path());
  setClock(&clock);
  activeDialogs = &dialogs;
  setDialogs(&dialogs);
  setErrorSink(recordError);
  TfrmSoundUnit::setBackendFactory([this]() -> std::unique_ptr<AudioBackend> {
    if (makeBackend)
      return makeBackend();
    auto backend = std::make_unique<CaptureBackend>(&clock);
    backend->openResult = audioOpenResult;
    capture = backend.get();
    return backend;
  });
  CreateWindowSet();
  notices.clear();
  frmSoundUnit->onNotice = [this, route = std::move(frmSoundUnit->onNotice)](const QString& text) {
    notices << text;
    if (route)
      route(text);
    else
      frmTester->SetStatusText(text);
  };
}

void AppFixture::TearDown() {
  // Boxes put off until the event loop runs (a notice with no practice running) are shown to
  // this test's dialogs, not to the next test's.
  QCoreApplication::processEvents();
  DestroyWindowSet();
  TfrmSoundUnit::setBackendFactory(nullptr);
  setErrorSink(nullptr);
  setDialogs(nullptr);
  setClock(nullptr);
  activeDialogs = nullptr;
  QDir::setCurrent(previousDir);
}

void AppFixture::showMainWindow() { frmTester->show(); }

} // namespace lerno::test
