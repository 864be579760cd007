/*
 * Turns the command line into StartOptions, writes the help and version text, picks the working
 * folder and fills it with the practice pages and help page. The caller parses first, then chooses
 * the folder from the options and the environment, finds the data folder and seeds; no step needs
 * a window. Seeding reports an error only when the folder cannot be made; each file that fails to
 * copy is gathered into one warning.
 */
#include "app/StartOptions.h"

#include "platform/CommandOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

namespace lerno {

namespace {

const QString workingFolderOption = QStringLiteral("--working-folder");

StartOptions bad(const QString& message) {
  StartOptions options;
  options.action = StartAction::BadOption;
  // Every bad-option message ends with the hint to try --help, and BadOption tells the caller to
  // exit with status 2.
  options.message = message + QStringLiteral("\nTry 'lerno-morse --help'.");
  return options;
}

} // namespace

StartOptions ParseStartOptions(const QStringList& arguments) {
  StartOptions options;
  // The first help, version or bad argument decides at once: "x --help" is a bad argument, "--help
  // x" prints help.
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& argument = arguments[i];
    if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
      options.action = StartAction::PrintHelp;
      return options;
    }
    if (argument == QStringLiteral("--version")) {
      options.action = StartAction::PrintVersion;
      return options;
    }
    if (argument == workingFolderOption || argument.startsWith(workingFolderOption + u'=')) {
      // Any earlier form of the option moved folder off Current, so a second one is rejected even
      // when the first gave no folder.
      if (options.folder != FolderChoice::Current)
        return bad(QStringLiteral("lerno-morse: --working-folder given twice"));
      QString folder;
      // "--working-folder=DIR" takes the text after "="; the bare form takes the next argument
      // unless it starts with "-", so "--working-folder --version" means the per-user folder, then
      // version.
      if (argument != workingFolderOption)
        folder = argument.mid(workingFolderOption.size() + 1);
      else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-'))
        folder = arguments[++i];
      else {
        // Alone or followed by another option, the option means the learner's own folder.
        options.folder = FolderChoice::PerUser;
        continue;
      }
      // Reached by "--working-folder=" or by an empty next argument, which does not start with
      // "-".
      if (folder.isEmpty())
        return bad(QStringLiteral("lerno-morse: --working-folder needs a folder name"));
      options.folder = FolderChoice::Given;
      options.givenFolder = folder;
      continue;
    }
    if (argument.startsWith(u'-'))
      return bad(QStringLiteral("lerno-morse: unknown option '%1'").arg(argument));
    // No plain argument is accepted anywhere on the line.
    return bad(QStringLiteral("lerno-morse: unexpected argument '%1'").arg(argument));
  }
  return options;
}

QString UsageText() {
  return QStringLiteral("Usage: lerno-morse [--working-folder [DIR]]\n"
                        "       lerno-morse --export INPUT.txt --output OUT.mp3 [export options]\n"
                        "       lerno-morse --export-material words|callsigns|qso --output OUT.mp3 [export options]\n"
                        "       lerno-morse --help | --version\n"
                        "\n"
                        "Lerno Morse teaches you to receive Morse code by ear.\n"
                        "\n"
                        "Options:\n") +
         OptionsHelp(false) +
         QStringLiteral("\n"
                        "Exit status: 0 done, 1 the working folder could not be prepared or the export\n"
                        "could not read or write a file, 2 a bad option.\n"
                        "\n"
                        "Files in the working folder: Lernoinit.txt (Save Environment), Notepad.txt,\n"
                        "lerno-conditions.ini (band conditions), lerno-record.sqlite (the learning\n"
                        "record), the practice pages P0 to P9 and help.htm.\n");
}

QString VersionText() {
  return QStringLiteral("lerno-morse %1 (%2)\n").arg(QStringLiteral(LERNO_VERSION), QStringLiteral(LERNO_RELEASE_MONTH));
}

QString ChooseWorkingFolder(const StartOptions& options, const QString& currentFolder,
                            const QString& xdgDataHome, const QString& home) {
  switch (options.folder) {
  case FolderChoice::Current:
    return currentFolder;
  case FolderChoice::Given:
    // A relative name is taken from the current folder and tidied: "../x" from "/home/a/b" gives
    // "/home/a/x"; an absolute name is kept as it is.
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(options.givenFolder));
  case FolderChoice::PerUser:
    break;
  }
  // An empty or relative XDG value falls back to home: XDG "data" with home "/home/a" gives
  // "/home/a/.local/share/lerno-morse".
  const QString dataHome = QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome : home + QStringLiteral("/.local/share");
  return QDir::cleanPath(dataHome + QStringLiteral("/lerno-morse"));
}

QStringList SeedFileNames() {
  QStringList names;
  // Ten pages, P0 to P9, then help.htm: eleven names in all.
  for (int page = 0; page <= 9; ++page)
    names << QStringLiteral("P%1").arg(page);
  names << QStringLiteral("help.htm");
  return names;
}

QString FindDataFolder(const QString& programFolder, const QString& sourceDataFolder,
                       const std::function<bool(const QString& path)>& fileExists) {
  // The installed place is tried first, so "/usr/bin" gives "/usr/share/lerno-morse" once
  // cleanPath removes the "..".
  const QStringList candidates = {QDir::cleanPath(programFolder + QStringLiteral("/../share/lerno-morse")),
                                  QDir::cleanPath(sourceDataFolder)};
  for (const QString& folder : candidates)
    if (!folder.isEmpty() && folder != QStringLiteral(".") && fileExists(folder + QStringLiteral("/help.htm")))
      return folder;
  return QString();
}

namespace {

// Passed as UTF-16 so names outside the local 8-bit encoding reach std::filesystem whole.
std::filesystem::path fsPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// The part of a path nearest to its end that is there (a link to nothing counts as there).
QString nearestExisting(QString path) {
  for (;;) {
    const QFileInfo info(path);
    // exists() follows links and so is false for a dangling one; isSymLink catches that case.
    if (info.exists() || info.isSymLink())
      return path;
    const QString parent = info.path();
    // At the root, or at "." for a relative path, the parent is the path itself, so the climb
    // stops there even when nothing exists.
    if (parent == path)
      return path;
    path = parent;
  }
}

// Why a folder could not be made, in the learner's words where the cause is a common one.
QString whyNoFolder(const QString& folder, const std::error_code& error) {
  const QString blocker = nearestExisting(folder);
  const QFileInfo info(blocker);
  // The checks look at the nearest part that is there, not at the folder: a dangling link first,
  // then a file where a folder should be, then permission errors; any other cause gives the
  // system's own message.
  if (info.isSymLink() && !info.exists())
    return QStringLiteral("\"%1\" is a link to something missing").arg(QDir::toNativeSeparators(blocker));
  if (info.exists() && !info.isDir())
    return QStringLiteral("a file is in the way: \"%1\"").arg(QDir::toNativeSeparators(blocker));
  if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
      error == std::errc::read_only_file_system)
    return QStringLiteral("no permission to write in \"%1\"").arg(QDir::toNativeSeparators(blocker));
  return QString::fromLocal8Bit(error.message());
}

// Copies one seed file into a new file; never writes through or over anything already there.
// Returns why it failed, empty on success.
QString copyNew(const QString& source, const QString& target) {
  // The caller skips targets that exist, so a link seen here points at nothing; writing would
  // create its target elsewhere.
  if (QFileInfo(target).isSymLink())
    return QStringLiteral("a link to a missing file is in its place");
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly))
    return in.errorString();
  const QByteArray bytes = in.readAll();
  if (in.error() != QFileDevice::NoError)
    return in.errorString();
  QFile out(target);
  // NewOnly fails when the target has appeared since the check, so an existing file is never
  // truncated.
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
    return out.errorString();
  if (out.write(bytes) != bytes.size() || !out.flush()) {
    const QString why = out.errorString();
    out.remove(); // a partial page would never be copied again
    return why;
  }
  return QString();
}

} // namespace

SeedOutcome SeedWorkingFolder(const QString& folder, const QString& dataFolder) {
  SeedOutcome outcome;
  std::error_code error;
  // The folder is made only when it is not already a directory; the comma expression makes the
  // condition "an error code was set".
  if (!QFileInfo(folder).isDir() && (std::filesystem::create_directories(fsPath(folder), error), error)) {
    outcome.error = QStringLiteral("Unable to create the working folder \"%1\": %2")
                        .arg(QDir::toNativeSeparators(folder), whyNoFolder(folder, error));
    return outcome;
  }
  QStringList failures;
  for (const QString& name : SeedFileNames()) {
    const QString target = folder + u'/' + name;
    const QString source = dataFolder + u'/' + name;
    // A file already there is kept, so pages the learner edited survive; a missing data folder or
    // source file leaves the page out without a warning.
    if (QFileInfo::exists(target) || dataFolder.isEmpty() || !QFileInfo::exists(source))
      continue;
    if (const QString why = copyNew(source, target); !why.isEmpty())
      failures << QStringLiteral("%1: %2").arg(name, why);
  }
  // One warning lists every failure, one "name: reason" line each.
  if (!failures.isEmpty())
    outcome.warning = QStringLiteral("These files could not be copied into the working folder \"%1\"; the program "
                                     "goes on without them:\n%2")
                          .arg(QDir::toNativeSeparators(folder), failures.join(u'\n'));
  return outcome;
}

} // namespace lerno
