#pragma once
// The band conditions and the audio export in the main window's "Advanced" menu.
#include <QString>
#include <functional>
#include <optional>

class QMenu;
class QWidget;
class TfrmTester;

namespace lerno {

// Adds "Conditions…" and "Export Audio…" to `menu` and puts the working folder's saved
// conditions on the output.
void AddBandMenu(TfrmTester& tester, QMenu& menu);

// Renders the text box's text as the text sender sends it, at the current speeds, tone and
// conditions, to a file the learner names; a progress dialog can cancel it.
void ExportAudio(TfrmTester& tester);

// Where the exports ask for their file name; tests answer instead of a person.
using ExportFileChooser = std::function<std::optional<QString>()>;
void setExportFileChooser(ExportFileChooser chooser);

// The save dialog of the audio exports (or the test's chooser): ".mp3" is added to a name
// without an extension; none when cancelled. Throws an AppError for a type it cannot write.
std::optional<QString> ChooseAudioFile(QWidget* parent, const QString& title, const QString& suggestedName);

} // namespace lerno
