#pragma once
// The program's command line and the folder it works in. Plain functions, no display needed:
// "--help" and "--version" answer before any window exists.
#include <QString>
#include <QStringList>
#include <functional>

namespace lerno {

enum class StartAction {
  OpenWindow,   // the trainer
  PrintHelp,    // usage on standard output, status 0
  PrintVersion, // version on standard output, status 0
  BadOption,    // message on standard error, status 2
};

enum class FolderChoice {
  Current, // the current working directory, as a program started from a terminal keeps it
  PerUser, // the learner's own folder, $XDG_DATA_HOME/lerno-morse
  Given,   // the folder named on the command line
};

struct StartOptions {
  StartAction action = StartAction::OpenWindow;
  FolderChoice folder = FolderChoice::Current;
  QString givenFolder; // FolderChoice::Given only
  QString message;     // StartAction::BadOption only
};

// Reads the arguments after the program name. "--working-folder" alone chooses the learner's
// own folder (the desktop entry passes it); "--working-folder DIR" or "--working-folder=DIR"
// names one.
StartOptions ParseStartOptions(const QStringList& arguments);

QString UsageText();
QString VersionText();

// The folder the program works in. xdgDataHome and home are the environment's values, empty
// when unset; a relative XDG_DATA_HOME is ignored, as the XDG base directory rules ask.
QString ChooseWorkingFolder(const StartOptions& options, const QString& currentFolder,
                            const QString& xdgDataHome, const QString& home);

// The files a new working folder is given: the practice pages and the help page.
QStringList SeedFileNames();

// Where the seed files are found: beside an installed program in ../share/lerno-morse, or in
// a build tree in the source's data folder. The first candidate holding the help page wins;
// empty when none does.
QString FindDataFolder(const QString& programFolder, const QString& sourceDataFolder,
                       const std::function<bool(const QString& path)>& fileExists);

// What seeding a working folder came to.
struct SeedOutcome {
  QString error;   // the folder cannot be made: the program cannot work there
  QString warning; // the seed files that could not be copied, each with why; the program
                   // still starts without them
};

// Creates the folder when missing and copies each seed file that it lacks from dataFolder;
// nothing already there is ever overwritten, not even a link to a missing file.
SeedOutcome SeedWorkingFolder(const QString& folder, const QString& dataFolder);

} // namespace lerno
