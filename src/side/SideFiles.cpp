#include "side/SideFiles.h"

#include "platform/Errors.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lerno {
namespace {

qint64 readFromFile(QFile& file, char* buffer, qint64 size) { return file.read(buffer, size); }

FileReadCall& readCall() {
  static FileReadCall call = readFromFile;
  return call;
}

enum class Access { Read, Write };

// Opens an existing regular file, unbuffered so that every error reaches the caller. Opening
// never waits: a pipe would block until something writes to it, a device may never end.
bool openRegularFile(QFile& file, const QString& fileName, Access access) {
#ifdef Q_OS_UNIX
  const int flags = (access == Access::Read ? O_RDONLY : O_WRONLY) | O_NONBLOCK | O_CLOEXEC;
  const int fd = ::open(QFile::encodeName(fileName).constData(), flags);
  if (fd < 0)
    return false;
  struct stat status {};
  const QIODevice::OpenMode mode =
      (access == Access::Read ? QIODevice::ReadOnly : QIODevice::WriteOnly) | QIODevice::Unbuffered;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
      !file.open(fd, mode, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    return false;
  }
  return true;
#else
  file.setFileName(fileName);
  // Read-write, since write-only would empty the file on opening.
  const QIODevice::OpenMode mode =
      (access == Access::Read ? QIODevice::ReadOnly : QIODevice::ReadWrite | QIODevice::ExistingOnly) |
      QIODevice::Unbuffered;
  return QFileInfo(fileName).isFile() && file.open(mode);
#endif
}

// Writes over an existing file in place. The part beyond the old end is written first: when
// the disk is full, cutting it off again leaves the earlier file as it was. Past that point no
// more room is needed.
bool writeInPlace(const QString& fileName, const QByteArray& bytes) {
  QFile file;
  if (!openRegularFile(file, fileName, Access::Write))
    return false;
  const qint64 oldSize = file.size();
  const qint64 newSize = bytes.size();
  if (newSize > oldSize) {
    const qint64 tail = newSize - oldSize;
    if (!file.seek(oldSize) || file.write(bytes.constData() + oldSize, tail) != tail) {
      file.resize(oldSize);
      return false;
    }
  }
  const qint64 head = qMin(oldSize, newSize);
  return file.seek(0) && file.write(bytes.constData(), head) == head && file.resize(newSize);
}

} // namespace

FileReadCall SetFileReadCall(FileReadCall call) {
  FileReadCall previous = std::move(readCall());
  readCall() = call ? std::move(call) : FileReadCall(readFromFile);
  return previous;
}

QByteArray ReadWholeFile(const QString& fileName) {
  QFile file;
  if (!openRegularFile(file, fileName, Access::Read))
    raise(openFailedMessage(fileName));
  // Room for the whole file and one byte more, so a file read to its end needs one buffer.
  QByteArray bytes(qMax<qint64>(file.size(), 0) + 1, Qt::Uninitialized);
  qsizetype used = 0;
  for (;;) {
    if (used == bytes.size())
      bytes.resize(used + qMax<qsizetype>(used / 2, 64 * 1024));
    const qint64 got = readCall()(file, bytes.data() + used, bytes.size() - used);
    if (got < 0)
      raise(openFailedMessage(fileName));
    if (got == 0)
      break;
    used += got;
  }
  bytes.truncate(used);
  return bytes;
}

std::optional<FileStamp> StampOf(const QString& fileName) {
  const QFileInfo info(fileName);
  if (!info.isFile())
    return std::nullopt;
  return FileStamp{info.size(), info.lastModified().toMSecsSinceEpoch()};
}

void SaveWholeFile(const QString& fileName, const QByteArray& bytes) {
  QSaveFile file(fileName);
  if (file.open(QIODevice::WriteOnly)) {
    // commit() overlooks a failure of its own final flush (a full disk), so flush first;
    // without a commit the temporary file is discarded and the old file stays.
    if (file.write(bytes) != bytes.size() || !file.flush() || !file.commit())
      raise(createFailedMessage(fileName));
    return;
  }
  // No temporary file beside it: the folder takes no new file. A file the learner may write
  // is still written, as a plain save would.
  if (!writeInPlace(fileName, bytes))
    raise(createFailedMessage(fileName));
}

} // namespace lerno
