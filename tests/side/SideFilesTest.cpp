#include "../support/FailingReads.h"
#include "../support/TestFiles.h"
#include "FileSizeLimit.h"
#include "platform/Errors.h"
#include "side/SideFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace lerno {
namespace {

using test::fileBytes;
using test::writeFile;

QString errorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const AppError& e) {
    return e.message();
  }
  return QStringLiteral("<no error>");
}

class SideFiles : public ::testing::Test {
protected:
  QTemporaryDir dir;
  QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(SideFiles, AReadThatFailsPartWayFailsAsAWhole) {
  const QString notes = path("Notepad.txt");
  QByteArray large(300 * 1024, 'n'); // more than one read's worth
  writeFile(notes, large);
  EXPECT_EQ(ReadWholeFile(notes), large);

  const test::FailingReads badSector(12);
  EXPECT_EQ(errorOf([&] { ReadWholeFile(notes); }), QStringLiteral("Unable to open file \"%1\"").arg(notes));
}

TEST_F(SideFiles, OnlyRegularFilesAreReadAndNothingWaits) {
  const QString fifo = path("Lernoinit.txt");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  // A writer that waits for a reader: a reader that opens the pipe gets its text. The
  // reader under test may open and close the pipe between the writer's open and its write,
  // which would end the test with SIGPIPE.
  const auto previousPipeHandler = std::signal(SIGPIPE, SIG_IGN);
  std::thread writer([&fifo] {
    const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    if (fd >= 0) {
      [[maybe_unused]] const auto written = ::write(fd, "3\r\n", 3);
      ::close(fd);
    }
  });
  const QString fifoError = errorOf([&] { ReadWholeFile(fifo); });
  // Set the writer free.
  const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
  writer.join();
  ::close(reader);
  std::signal(SIGPIPE, previousPipeHandler);
  EXPECT_EQ(fifoError, QStringLiteral("Unable to open file \"%1\"").arg(fifo));

  for (const QString& other : {QStringLiteral("/dev/null"), dir.path(), path("missing")})
    EXPECT_EQ(errorOf([&] { ReadWholeFile(other); }),
              QStringLiteral("Unable to open file \"%1\"").arg(other));
}

// Root writes into any folder; the folder's refusal is only seen under another user.
class UnprivilegedUser {
public:
  UnprivilegedUser() {
    if (::geteuid() == 0)
      switched_ = ::seteuid(65534) == 0; // nobody
  }
  ~UnprivilegedUser() {
    if (switched_)
      [[maybe_unused]] const int back = ::seteuid(0);
  }
  UnprivilegedUser(const UnprivilegedUser&) = delete;
  UnprivilegedUser& operator=(const UnprivilegedUser&) = delete;

private:
  bool switched_ = false;
};

TEST_F(SideFiles, AFolderThatTakesNoNewFileStillHasItsWritableFileSaved) {
  ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
  const QString folder = path("locked");
  ASSERT_TRUE(QDir().mkdir(folder));
  const QString settings = folder + QStringLiteral("/Lernoinit.txt");
  const QString notes = folder + QStringLiteral("/Notepad.txt");
  writeFile(settings, "earlier\r\n");
  writeFile(notes, "earlier notes\r\n");
  ASSERT_EQ(::chmod(QFile::encodeName(settings).constData(), 0666), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(notes).constData(), 0444), 0);
  ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
  const auto created = [](const QString& name) { return QStringLiteral("Unable to create file \"%1\"").arg(name); };
  {
    const UnprivilegedUser nobody;
    // Longer, then shorter than what was there: written in place.
    SaveWholeFile(settings, "1\r\n12\r\n14\r\n800\r\n1\r\n1\r\nFALSE\r\n");
    EXPECT_EQ(fileBytes(settings), QByteArray("1\r\n12\r\n14\r\n800\r\n1\r\n1\r\nFALSE\r\n"));
    SaveWholeFile(settings, "2\r\n");
    EXPECT_EQ(fileBytes(settings), QByteArray("2\r\n"));
    {
      // A full disk part-way leaves the earlier file whole.
      const test::FileSizeLimit fullDisk(10);
      EXPECT_EQ(errorOf([&] { SaveWholeFile(settings, "a text longer than the disk takes\r\n"); }),
                created(settings));
    }
    EXPECT_EQ(fileBytes(settings), QByteArray("2\r\n"));
    // A file that may not be written, or no file at all: nothing to fall back on.
    EXPECT_EQ(errorOf([&] { SaveWholeFile(notes, "new\r\n"); }), created(notes));
    const QString missing = folder + QStringLiteral("/missing.txt");
    EXPECT_EQ(errorOf([&] { SaveWholeFile(missing, "new\r\n"); }), created(missing));
  }
  EXPECT_EQ(fileBytes(notes), QByteArray("earlier notes\r\n"));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("/missing.txt")));
  ::chmod(QFile::encodeName(folder).constData(), 0755);
}

} // namespace
} // namespace lerno
