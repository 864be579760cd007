#pragma once
// The band conditions and the audio export in the main window's "Advanced" menu.
#include <QString>
#include <functional>
#include <optional>

class QMenu;
class TfrmTester;

namespace lerno {

// Adds "Conditions…" and "Export Audio…" to `menu` and puts the working folder's saved
// conditions on the output.
void AddBandMenu(TfrmTester& tester, QMenu& menu);

// Renders the text box's text as the text sender sends it, at the current speeds, tone and
// conditions, to a file the learner names; a progress dialog can cancel it.
void ExportAudio(TfrmTester& tester);

// Where the export asks for its file name; tests answer instead of a person.
using ExportFileChooser = std::function<std::optional<QString>()>;
void setExportFileChooser(ExportFileChooser chooser);

} // namespace lerno
