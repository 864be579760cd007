#pragma once
// Whole-file reads and saves for the settings, notes, page and text files.
#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>

class QFile;

namespace lerno {

// The file's bytes. Only a regular file is read, and it is opened without waiting, so a pipe
// or device named like a text file fails at once instead of blocking the window. A read that
// fails part-way fails as a whole. Throws Unable to open file "<name>".
QByteArray ReadWholeFile(const QString& fileName);

// Writes a temporary file beside the target and renames it over the old one, so a failed
// or interrupted save never leaves a truncated file. When the folder takes no new file but
// the file itself may be written, writes over it in place, in an order that leaves the
// earlier file whole when the disk is full. Throws Unable to create file "<name>".
void SaveWholeFile(const QString& fileName, const QByteArray& bytes);

// A file's size and time of its last change: a file that keeps its stamp was not written since.
struct FileStamp {
  qint64 size = 0;     // bytes
  qint64 modified = 0; // milliseconds since 1970
  bool operator==(const FileStamp&) const = default;
};
// Nothing when there is no such file.
std::optional<FileStamp> StampOf(const QString& fileName);

// The one call that reads from an open file: up to `size` bytes, -1 on an error. Tests put
// in one that fails part-way, which no file system does on demand. Returns the previous one;
// an empty function restores the real read.
using FileReadCall = std::function<qint64(QFile& file, char* buffer, qint64 size)>;
FileReadCall SetFileReadCall(FileReadCall call);

} // namespace lerno
