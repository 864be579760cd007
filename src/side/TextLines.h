#pragma once
// Text files as lists of lines, the way the program's text boxes load and save them.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace lerno {

// Every line as UTF-8 followed by CR LF, the last one included; no lines give no bytes.
QByteArray WriteTextLines(const QStringList& lines);

// A file's text: UTF-8 when the bytes are valid UTF-8, otherwise the Windows 8-bit encoding
// (Windows-1252) that older notes and settings were saved in. A leading byte-order mark is
// dropped.
QString DecodeText(const QByteArray& bytes);

// Splits a file's text (decoded as above) into lines ending at CR LF, LF or CR. A last line
// without an ending still counts; the ending after the last line does not start another one.
QStringList ReadTextLines(const QByteArray& bytes);

// A text for a one-line box: carriage returns and line feeds dropped.
QString WithoutLineBreaks(QString text);

} // namespace lerno
