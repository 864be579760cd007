#include "side/DocumentOpener.h"

#include <QDesktopServices>
#include <QProcess>

namespace lerno {
namespace {
DocumentOpener& replacement() {
  static DocumentOpener opener;
  return opener;
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
// Qt hands the document to xdg-open and forgets it, so a desktop where xdg-open finds no
// program looks like success. Run it here instead and listen to its exit status.
void openWithXdgOpen(const QUrl& url, const std::function<void()>& failed) {
  auto* process = new QProcess; // lives until xdg-open ends, which may be when the browser ends
  process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(process, &QProcess::finished, process,
                   [process, failed](int status, QProcess::ExitStatus how) {
                     if (how != QProcess::NormalExit || status != 0)
                       failed();
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process,
                   [process, failed](QProcess::ProcessError error) {
                     if (error != QProcess::FailedToStart)
                       return; // the other errors end in finished()
                     failed();
                     process->deleteLater();
                   });
  process->start(QStringLiteral("xdg-open"), {url.isLocalFile() ? url.toLocalFile() : url.toString()});
}
#endif

} // namespace

void OpenDocument(const QUrl& url, const std::function<void()>& failed) {
  if (replacement()) {
    if (!replacement()(url))
      failed();
    return;
  }
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
  openWithXdgOpen(url, failed);
#else
  if (!QDesktopServices::openUrl(url))
    failed();
#endif
}

void setDocumentOpener(DocumentOpener opener) {
  replacement() = std::move(opener);
}

} // namespace lerno
