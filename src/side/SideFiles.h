#pragma once
// Whole-file reads and saves for the settings and notes files.
#include <QByteArray>
#include <QString>

namespace lerno {

// The file's bytes; throws Unable to open file "<name>" when it cannot be read.
QByteArray ReadWholeFile(const QString& fileName);

// Writes a temporary file beside the target and renames it over the old one, so a failed
// or interrupted save never leaves a truncated file. Throws Unable to create file "<name>".
void SaveWholeFile(const QString& fileName, const QByteArray& bytes);

} // namespace lerno
