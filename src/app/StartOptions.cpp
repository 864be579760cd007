#include "app/StartOptions.h"

#include "app/CommandOptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace lerno {

namespace {

const QString workingFolderOption = QStringLiteral("--working-folder");

StartOptions bad(const QString& message) {
  StartOptions options;
  options.action = StartAction::BadOption;
  options.message = message + QStringLiteral("\nTry 'lerno-morse --help'.");
  return options;
}

} // namespace

StartOptions ParseStartOptions(const QStringList& arguments) {
  StartOptions options;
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
      if (options.folder != FolderChoice::Current)
        return bad(QStringLiteral("lerno-morse: --working-folder given twice"));
      QString folder;
      if (argument != workingFolderOption)
        folder = argument.mid(workingFolderOption.size() + 1);
      else if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(u'-'))
        folder = arguments[++i];
      else {
        options.folder = FolderChoice::PerUser;
        continue;
      }
      if (folder.isEmpty())
        return bad(QStringLiteral("lerno-morse: --working-folder= needs a folder"));
      options.folder = FolderChoice::Given;
      options.givenFolder = folder;
      continue;
    }
    if (argument.startsWith(u'-'))
      return bad(QStringLiteral("lerno-morse: unknown option '%1'").arg(argument));
    return bad(QStringLiteral("lerno-morse: unexpected argument '%1'").arg(argument));
  }
  return options;
}

QString UsageText() {
  return QStringLiteral("Usage: lerno-morse [--working-folder [DIR]]\n"
                        "       lerno-morse --export INPUT.txt --output OUT.mp3 [export options]\n"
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
    return QDir::cleanPath(QDir(currentFolder).absoluteFilePath(options.givenFolder));
  case FolderChoice::PerUser:
    break;
  }
  const QString dataHome = QDir::isAbsolutePath(xdgDataHome) ? xdgDataHome : home + QStringLiteral("/.local/share");
  return QDir::cleanPath(dataHome + QStringLiteral("/lerno-morse"));
}

QStringList SeedFileNames() {
  QStringList names;
  for (int page = 0; page <= 9; ++page)
    names << QStringLiteral("P%1").arg(page);
  names << QStringLiteral("help.htm");
  return names;
}

QString FindDataFolder(const QString& programFolder, const QString& sourceDataFolder,
                       const std::function<bool(const QString& path)>& fileExists) {
  const QStringList candidates = {QDir::cleanPath(programFolder + QStringLiteral("/../share/lerno-morse")),
                                  QDir::cleanPath(sourceDataFolder)};
  for (const QString& folder : candidates)
    if (!folder.isEmpty() && folder != QStringLiteral(".") && fileExists(folder + QStringLiteral("/help.htm")))
      return folder;
  return QString();
}

QString SeedWorkingFolder(const QString& folder, const QString& dataFolder) {
  if (!QDir().mkpath(folder))
    return QStringLiteral("Unable to create the working folder \"%1\"").arg(folder);
  for (const QString& name : SeedFileNames()) {
    const QString target = folder + u'/' + name;
    const QString source = dataFolder + u'/' + name;
    if (QFileInfo::exists(target) || dataFolder.isEmpty() || !QFileInfo::exists(source))
      continue;
    if (!QFile::copy(source, target))
      return QStringLiteral("Unable to copy \"%1\" to \"%2\"").arg(source, folder);
    // Installed data is read-only; the learner's copy is theirs to edit.
    QFile::setPermissions(target, QFile::permissions(target) | QFile::WriteOwner);
  }
  return QString();
}

} // namespace lerno
