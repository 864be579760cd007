#pragma once
// Text files as lists of lines, the way the program's text boxes load and save them.
#include <QByteArray>
#include <QStringList>

namespace lerno {

// Every line as UTF-8 followed by CR LF, the last one included; no lines give no bytes.
QByteArray WriteTextLines(const QStringList& lines);

// Splits UTF-8 text into lines ending at CR LF, LF or CR. A last line without an ending
// still counts; the ending after the last line does not start another one. A leading
// byte-order mark is dropped.
QStringList ReadTextLines(const QByteArray& bytes);

} // namespace lerno
