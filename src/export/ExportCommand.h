#pragma once
// The command line that turns a text, or practice material, into an audio file with no
// window and no display:
//   lerno-morse --export INPUT.txt --output OUT.mp3 [--wpm 20] [--effective-wpm 10] ...
//   lerno-morse --export-material callsigns --items 50 --output OUT.mp3 [--snr 3] ...
#include "export/TextExport.h"
#include "material/Material.h"

#include <QStringList>
#include <cstdio>
#include <variant>

namespace lerno {

struct ExportRequest {
  bool help = false;
  QString input; // "-": standard input
  std::optional<MaterialKind> material; // instead of an input: material of this kind
  int items = 20;                       // of the material
  std::optional<std::uint32_t> seed;    // given: the material is drawn from it too
  QString output;
  ExportSettings settings;
};

struct ArgumentError {
  QString message;
};

// Exit statuses of the command.
enum ExportStatus { ExportSucceeded = 0, ExportFileFailed = 1, ExportBadArgument = 2 };

// True when the arguments ask for an export (the program then opens no window).
bool IsExportCommand(int argc, char* argv[]);
// `arguments` without the program's name.
std::variant<ExportRequest, ArgumentError> ParseExportArguments(const QStringList& arguments);
QString ExportUsage();
// "Exit status: ..." as the usage texts give it.
QString ExportStatusText();

// Parses and runs; messages go to `err`, the usage to `out`, and with `showProgress` a
// progress line to `err`. Returns the exit status.
int RunExportCommand(const QStringList& arguments, std::FILE* out, std::FILE* err, bool showProgress);
// The program's entry for --export: the same, with the process's arguments and streams.
int RunExportCommand(int argc, char* argv[]);

} // namespace lerno
