// SPDX-License-Identifier: GPL-3.0-or-later
// Lerno Morse: a trainer for receiving Morse code by ear.
#include "app/KeepOnScreen.h"
#include "app/StartOptions.h"
#include "app/TesterNew.h"
#include "app/WindowSet.h"
#include "export/ExportCommand.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <cstdio>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i)
    arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void print(std::FILE* stream, const QString& text) { std::fputs(text.toLocal8Bit().constData(), stream); }

// Moves into the chosen working folder, seeding it first unless it is the current one.
// Returns an error message, empty on success; files that could not be seeded are named in
// `warning`, and the program still starts.
QString enterWorkingFolder(const lerno::StartOptions& options, QString& warning) {
  const QString folder = lerno::ChooseWorkingFolder(options, QDir::currentPath(), qEnvironmentVariable("XDG_DATA_HOME"),
                                                    QDir::homePath());
  if (options.folder != lerno::FolderChoice::Current) {
    const QString data = lerno::FindDataFolder(QCoreApplication::applicationDirPath(), QStringLiteral(LERNO_SOURCE_DATA_DIR),
                                               [](const QString& path) { return QFileInfo::exists(path); });
    const lerno::SeedOutcome seeded = lerno::SeedWorkingFolder(folder, data);
    if (!seeded.error.isEmpty())
      return seeded.error;
    warning = seeded.warning;
  }
  if (!QDir::setCurrent(folder))
    return QStringLiteral("Unable to enter the working folder \"%1\"").arg(QDir::toNativeSeparators(folder));
  return QString();
}

} // namespace

int main(int argc, char* argv[]) {
  // Text to audio file: no window, no display.
  if (lerno::IsExportCommand(argc, argv))
    return lerno::RunExportCommand(argc, argv);
  // Commands that open no window (the audio export among them) are answered before anything
  // needs a display.
  const lerno::StartOptions options = lerno::ParseStartOptions(argumentsOf(argc, argv));
  switch (options.action) {
  case lerno::StartAction::PrintHelp:
    print(stdout, lerno::UsageText());
    return 0;
  case lerno::StartAction::PrintVersion:
    print(stdout, lerno::VersionText());
    return 0;
  case lerno::StartAction::BadOption:
    print(stderr, options.message + u'\n');
    return 2;
  case lerno::StartAction::OpenWindow:
    break;
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Lerno Morse"));
  QGuiApplication::setDesktopFileName(QStringLiteral("org.lernomorse.LernoMorse"));
  QString seedWarning;
  if (const QString error = enterWorkingFolder(options, seedWarning); !error.isEmpty()) {
    print(stderr, error + u'\n');
    QMessageBox::critical(nullptr, QStringLiteral("Lerno Morse"), error);
    return 1;
  }
  lerno::routeErrorsToDialogs();
  CreateWindowSet();
  // Centred on the screen when first shown.
  const QRect screen = frmTester->screen()->availableGeometry();
  frmTester->move(screen.center() - frmTester->rect().center());
  lerno::KeepOnScreen(frmTester);
  frmTester->show();
  if (!seedWarning.isEmpty()) {
    print(stderr, seedWarning + u'\n');
    // Once the main window is on screen, so the box has a window to stand on.
    QTimer::singleShot(0, frmTester, [seedWarning] { lerno::dialogs().warning(seedWarning); });
  }
  const int result = QApplication::exec();
  DestroyWindowSet();
  return result;
}
