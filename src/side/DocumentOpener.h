#pragma once
// Opens a document with the program the system associates with its type. Tests replace
// the opener to see what would be opened without starting a browser.
#include <QUrl>
#include <functional>

namespace lerno {

// A replacement opener returns whether a program took the document.
using DocumentOpener = std::function<bool(const QUrl&)>;

// Asks the system to open the document. `failed` runs when no program could open it: at once,
// or later from the event loop where the system answers only after a while.
void OpenDocument(const QUrl& url, const std::function<void()>& failed);
// Installs a replacement opener; an empty one restores the system's.
void setDocumentOpener(DocumentOpener opener);

} // namespace lerno
