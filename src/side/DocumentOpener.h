#pragma once
// Opens a document with the program the system associates with its type. Tests replace
// the opener to see what would be opened without starting a browser.
#include <QUrl>
#include <functional>

namespace lerno {

using DocumentOpener = std::function<bool(const QUrl&)>;

// Returns whether the system accepted the request.
bool OpenDocument(const QUrl& url);
// Installs a replacement opener; an empty one restores the system's.
void setDocumentOpener(DocumentOpener opener);

} // namespace lerno
