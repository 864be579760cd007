#pragma once
// The band conditions and the audio export in the main window's "Advanced" menu.
#include "material/Material.h"
#include "timing/SpeedCalc.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QComboBox;
class QMenu;
class QSpinBox;

namespace lerno {

class PracticeHost;

// What "Export Audio…" writes: the text box as "Send Text" sends it, or practice material.
struct ExportContent {
  std::optional<MaterialKind> material; // none: the text box
  int items = 20;
  WordSpacing spacing = WordSpacing::Standard;
};

// The question "Export Audio…" asks first: "Export" (the text box, words, callsigns or the
// phrases of contacts), "Items" and "Spacing".
class ExportContentDialog : public QDialog {
public:
  ExportContentDialog(QWidget* parent, const ExportContent& start);
  ExportContent content() const;

  QComboBox* source;
  QSpinBox* items;
  QComboBox* spacing;
};

// Adds "Conditions…" and "Export Audio…" to the "Advanced" menu and puts the working
// folder's saved conditions on the output.
void AddBandMenu(PracticeHost& host);

// Renders the text box's text as the text sender sends it, or practice material one item a
// line, at the current speeds, tone and conditions, to a file the learner names; a progress
// dialog can cancel it.
void ExportAudio(PracticeHost& host);

// Where the export asks for its file name; tests answer instead of a person.
using ExportFileChooser = std::function<std::optional<QString>()>;
void setExportFileChooser(ExportFileChooser chooser);
// Answers the content dialog instead of a person: sets its controls and says whether it was
// accepted. Without one the dialog is shown.
using ExportContentAnswer = std::function<bool(ExportContentDialog&)>;
void setExportContentAnswer(ExportContentAnswer answer);

} // namespace lerno
