#include "side/DocumentOpener.h"

#include <QDesktopServices>

namespace lerno {
namespace {
DocumentOpener& replacement() {
  static DocumentOpener opener;
  return opener;
}
} // namespace

bool OpenDocument(const QUrl& url) {
  if (replacement())
    return replacement()(url);
  return QDesktopServices::openUrl(url);
}

void setDocumentOpener(DocumentOpener opener) { replacement() = std::move(opener); }

} // namespace lerno
