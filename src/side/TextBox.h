#pragma once
// Filling text boxes from files and reading them back, the same for the main window's text
// box and the notepad: long lines are folded so the box stays responsive, and the lines come
// back exactly as they were read and edited.
#include "side/TextLines.h"

#include <QStringList>
#include <optional>

class QLineEdit;
class QPlainTextEdit;

namespace lerno {

// Replaces the box's text by the lines.
void SetBoxLines(QPlainTextEdit* box, const QStringList& lines);

// The same as one edit of the learner's, which Ctrl+Z undoes.
void ReplaceBoxLines(QPlainTextEdit* box, const QStringList& lines);

// Replaces the box's text by the lines of a text file and tells how the file was written. A
// file that cannot be read leaves the box as it was: throws Unable to open file "<name>".
TextEncoding LoadBoxFromFile(QPlainTextEdit* box, const QString& fileName);

// The box's lines: the lines it was given, with the learner's edits, folds undone.
QStringList BoxLines(const QPlainTextEdit* box);

// The character of the box's lines at a 0-based position of its document, as the sender
// plays it (a line break as a line feed); nothing where the box folded a long line.
std::optional<QChar> BoxCharAt(const QPlainTextEdit* box, int position);

// The one-line box drops a line break that is pasted or set into it.
void KeepOnOneLine(QLineEdit* edit);

} // namespace lerno
