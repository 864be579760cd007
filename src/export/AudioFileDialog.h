#pragma once
// The save dialog every audio export asks its file name with.
#include <QString>
#include <optional>

class QWidget;

namespace lerno {

// The save dialog, or the chooser a test set with setExportFileChooser: ".mp3" is added to a
// name without an extension; none when cancelled. Throws an AppError for a type that cannot
// be written.
std::optional<QString> ChooseAudioFile(QWidget* parent, const QString& title, const QString& suggestedName);

} // namespace lerno
