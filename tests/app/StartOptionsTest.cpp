/*
 * Tests start-up as plain functions: parsing the command line into an action and a folder choice,
 * choosing the working folder from that choice plus the current folder, XDG data home and home
 * folder, and finding the data folder through an injected existence check. It also tests seeding
 * the working folder by copying only the missing seed files. Seeding reports a fatal error and a
 * non-fatal warning separately; those tests write real files under a temporary folder. Cases that
 * rely on permissions first probe whether they bind this process and skip if not.
 */
#include "../support/TestFiles.h"
#include "app/StartOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace lerno {
namespace {

using test::fileBytes;
using test::writeFile;

TEST(StartOptions, ParsesTheCommandLine) {
  struct Row {
    QStringList arguments;
    StartAction action;
    FolderChoice folder;
    QString givenFolder;
  };
  // Each row holds arguments, expected action, folder choice and folder text, which stays empty
  // unless the choice is Given. A bare --working-folder means PerUser, and a non-option argument
  // after it is taken as the folder. Help wins over an unknown option that follows it.
  const Row rows[] = {
      {{}, StartAction::OpenWindow, FolderChoice::Current, {}},
      {{"--working-folder"}, StartAction::OpenWindow, FolderChoice::PerUser, {}},
      {{"--working-folder", "notes dir"}, StartAction::OpenWindow, FolderChoice::Given, "notes dir"},
      {{"--working-folder=/tmp/x"}, StartAction::OpenWindow, FolderChoice::Given, "/tmp/x"},
      // An option after the bare form is not taken for its folder.
      {{"--working-folder", "--version"}, StartAction::PrintVersion, FolderChoice::PerUser, {}},
      {{"--help"}, StartAction::PrintHelp, FolderChoice::Current, {}},
      {{"-h", "--bogus"}, StartAction::PrintHelp, FolderChoice::Current, {}},
      {{"--version"}, StartAction::PrintVersion, FolderChoice::Current, {}},
  };
  // The joined arguments label any failure, so a failing row can be told apart from the others.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.join(u' ').toStdString());
    const StartOptions options = ParseStartOptions(row.arguments);
    EXPECT_EQ(options.action, row.action);
    EXPECT_EQ(options.folder, row.folder);
    EXPECT_EQ(options.givenFolder, row.givenFolder);
  }
}

TEST(StartOptions, RefusesWhatItDoesNotKnow) {
  struct Row {
    QStringList arguments;
    const char* says;
  };
  // A refused command line gives BadOption, and only a fragment of its message is matched. An
  // empty value after "=" and an empty separate argument both count as a missing folder. A second
  // --working-folder is refused even with a different folder.
  const Row rows[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"somefile"}, "unexpected argument 'somefile'"},
      {{"--working-folder="}, "needs a folder"},
      {{"--working-folder", ""}, "--working-folder needs a folder"}, // no "=" the learner never typed
      {{"--working-folder", "a", "--working-folder", "b"}, "given twice"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.join(u' ').toStdString());
    const StartOptions options = ParseStartOptions(row.arguments);
    EXPECT_EQ(options.action, StartAction::BadOption);
    EXPECT_TRUE(options.message.contains(QString::fromUtf8(row.says))) << options.message.toStdString();
  }
}

TEST(StartOptions, HelpNamesEveryOption) {
  // Each option is looked for as a substring of the usage text.
  for (const char* option : {"--working-folder", "--export", "--output", "--wpm", "--effective-wpm", "--pitch",
                             "--rise-fall", "--snr", "--qsb", "--qrm", "--filter", "--seed", "--help", "--version"})
    EXPECT_TRUE(UsageText().contains(QString::fromUtf8(option))) << option;
  // The version text must carry the LERNO_VERSION build macro.
  EXPECT_TRUE(VersionText().contains(QStringLiteral(LERNO_VERSION)));
}

// Default StartOptions means FolderChoice::Current; the other three are built from it.
TEST(StartOptions, ChoosesTheWorkingFolder) {
  StartOptions current;
  StartOptions perUser;
  perUser.folder = FolderChoice::PerUser;
  StartOptions givenRelative;
  givenRelative.folder = FolderChoice::Given;
  givenRelative.givenFolder = QStringLiteral("sub/../lessons");
  StartOptions givenAbsolute = givenRelative;
  givenAbsolute.givenFolder = QStringLiteral("/srv/morse/");
  // Rows hold references to the local options above, which outlive the loop.
  struct Row {
    const StartOptions& options;
    const char* xdgDataHome;
    const char* expected;
  };
  // Current takes the passed current folder and ignores XDG. PerUser appends lerno-morse to an
  // absolute XDG data home, or falls back to .local/share under the home folder when it is empty
  // or relative. Given resolves a relative path against the current folder and cleans it, so work
  // plus sub/../lessons becomes work/lessons. A trailing slash is dropped.
  const Row rows[] = {
      {current, "/x", "/home/ann/work"},
      {perUser, "/data/ann", "/data/ann/lerno-morse"},
      {perUser, "", "/home/ann/.local/share/lerno-morse"},
      {perUser, "relative/data", "/home/ann/.local/share/lerno-morse"}, // ignored, as XDG asks
      {givenRelative, "/x", "/home/ann/work/lessons"},
      {givenAbsolute, "/x", "/srv/morse"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(ChooseWorkingFolder(row.options, QStringLiteral("/home/ann/work"), QString::fromUtf8(row.xdgDataHome),
                                  QStringLiteral("/home/ann")),
              QString::fromUtf8(row.expected));
  }
}

TEST(StartOptions, FindsTheDataFolderInstalledOrInTheBuildTree) {
  struct Row {
    QStringList existing;
    const char* expected;
  };
  const Row rows[] = {
      {{"/usr/share/lerno-morse/help.htm", "/src/data/help.htm"}, "/usr/share/lerno-morse"},
      {{"/src/data/help.htm"}, "/src/data"},
      {{"/usr/share/lerno-morse/P0"}, ""}, // a folder without the help page is not the data
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    // Takes the executable folder, a build-tree data folder and a predicate that stands for file
    // existence. The installed folder derived from /usr/bin is preferred over the build tree, and
    // a folder counts only if it holds help.htm. With neither, the result is an empty string.
    EXPECT_EQ(FindDataFolder(QStringLiteral("/usr/bin"), QStringLiteral("/src/data"),
                             [&](const QString& path) { return row.existing.contains(path); }),
              QString::fromUtf8(row.expected));
  }
}

TEST(StartOptions, SeedingCreatesTheFolderAndFillsOnlyWhatIsMissing) {
  QTemporaryDir root;
  const QString data = root.filePath(QStringLiteral("data"));
  QDir().mkpath(data);
  // Seed files are made read-only so the test can check that the copies come out writable.
  for (const QString& name : SeedFileNames()) {
    writeFile(data + u'/' + name, "installed " + name.toUtf8());
    QFile::setPermissions(data + u'/' + name, QFile::ReadOwner | QFile::ReadOther);
  }
  const QString work = root.filePath(QStringLiteral("deep/lerno-morse"));
  QDir().mkpath(work);
  // A seed name that already exists in the working folder must be kept as it is.
  writeFile(work + QStringLiteral("/P3"), "my own page");

  const SeedOutcome first = SeedWorkingFolder(work, data);
  ASSERT_EQ(first.error, QString());
  EXPECT_EQ(first.warning, QString());
  EXPECT_EQ(fileBytes(work + QStringLiteral("/P3")), "my own page");
  EXPECT_EQ(fileBytes(work + QStringLiteral("/P9")), "installed P9");
  EXPECT_EQ(fileBytes(work + QStringLiteral("/help.htm")), "installed help.htm");
  // The learner's copy can be edited even though the installed file cannot.
  EXPECT_TRUE(QFile::permissions(work + QStringLiteral("/P0")) & QFile::WriteOwner);

  // A second start changes nothing, and a new folder is created on the way.
  writeFile(work + QStringLiteral("/P9"), "edited");
  // After P9 is edited, a second seeding must leave it alone, since only missing names are filled.
  ASSERT_EQ(SeedWorkingFolder(work, data).error, QString());
  EXPECT_EQ(fileBytes(work + QStringLiteral("/P9")), "edited");
  // None of a/b/c exists yet, so seeding must create every level.
  const QString fresh = root.filePath(QStringLiteral("a/b/c"));
  ASSERT_EQ(SeedWorkingFolder(fresh, data).error, QString());
  EXPECT_EQ(fileBytes(fresh + QStringLiteral("/P5")), "installed P5");
}

// Whether this process is refused what the file permissions refuse (not so for root).
bool permissionsBind(const QString& scratch) {
  // Makes a probe folder read-and-execute only and tries to create a subfolder in it; a refusal
  // means permissions bind. Write permission is restored afterwards so the temporary folder can
  // still be removed.
  const QString probe = scratch + QStringLiteral("/probe");
  QDir().mkpath(probe);
  QFile::setPermissions(probe, QFile::ReadOwner | QFile::ExeOwner);
  const bool bind = !QDir().mkdir(probe + QStringLiteral("/x"));
  QFile::setPermissions(probe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  return bind;
}

TEST(StartOptions, SeedingGoesOnPastFilesThatCannotBeCopied) {
  QTemporaryDir root;
  const QString data = root.filePath(QStringLiteral("data"));
  QDir().mkpath(data);
  for (const QString& name : SeedFileNames())
    writeFile(data + u'/' + name, "installed " + name.toUtf8());

  // A link to a missing page is the learner's: kept as it is, and named.
  const QString work = root.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  // P3 is a dangling symbolic link. Seeding must name it in the warning and leave both the link
  // and its missing target as they are.
  ASSERT_TRUE(QFile::link(root.filePath(QStringLiteral("gone")), work + QStringLiteral("/P3")));
  const SeedOutcome outcome = SeedWorkingFolder(work, data);
  EXPECT_EQ(outcome.error, QString());
  EXPECT_TRUE(outcome.warning.contains(QStringLiteral("P3: a link to a missing file is in its place")))
      << outcome.warning.toStdString();
  EXPECT_TRUE(outcome.warning.contains(work));
  // Each failing file adds one "name: " entry, so exactly one ": " means that only P3 failed.
  EXPECT_EQ(outcome.warning.count(QStringLiteral(": ")), 1) << "only P3 failed";
  EXPECT_EQ(QFileInfo(work + QStringLiteral("/P3")).symLinkTarget(), root.filePath(QStringLiteral("gone")));
  EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("gone"))));
  EXPECT_EQ(fileBytes(work + QStringLiteral("/P4")), "installed P4");

  if (!permissionsBind(root.path()))
    GTEST_SKIP() << "running as a user whom permissions do not bind";
  // A read-only folder: every file is named in the one message, and the program still starts.
  const QString readOnly = root.filePath(QStringLiteral("read-only"));
  QDir().mkpath(readOnly);
  // Permissions are restored straight after the call, before any expectation, so a failure cannot
  // leave an undeletable folder behind.
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
  const SeedOutcome refused = SeedWorkingFolder(readOnly, data);
  QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(refused.error, QString());
  for (const QString& name : SeedFileNames())
    EXPECT_TRUE(refused.warning.contains(name + QStringLiteral(": "))) << name.toStdString();
}

TEST(StartOptions, SeedingSaysWhyTheFolderCannotBeMade) {
  QTemporaryDir root;
  const QString file = root.filePath(QStringLiteral("file"));
  writeFile(file, "x");
  // Both the file itself and a path running through it give the same error, naming the requested
  // folder and the file in the way.
  for (const QString& folder : {file, QString(file + QStringLiteral("/sub/deeper"))}) {
    const SeedOutcome outcome = SeedWorkingFolder(folder, QString());
    EXPECT_EQ(outcome.error, QStringLiteral("Unable to create the working folder \"%1\": a file is in the way: \"%2\"")
                                 .arg(folder, file));
  }
  if (!permissionsBind(root.path()))
    GTEST_SKIP() << "running as a user whom permissions do not bind";
  const QString locked = root.filePath(QStringLiteral("locked"));
  QDir().mkpath(locked);
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
  // The parent is locked, so creating lerno-morse inside it fails; the error must end by naming
  // the parent that refused the write.
  const SeedOutcome outcome = SeedWorkingFolder(locked + QStringLiteral("/lerno-morse"), QString());
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_TRUE(outcome.error.endsWith(QStringLiteral("no permission to write in \"%1\"").arg(locked)))
      << outcome.error.toStdString();
}

} // namespace
} // namespace lerno
