// The export's command line: any arguments are parsed or refused, never crash.
#include "FuzzInput.h"
#include "export/ExportCommand.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lerno::ParseExportArguments(lerno::fuzz::Arguments(data, size));
  return 0;
}
