// The program's own command line and the working folder it names.
#include "FuzzInput.h"
#include "app/StartOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const lerno::StartOptions options = lerno::ParseStartOptions(lerno::fuzz::Arguments(data, size));
  if (options.action == lerno::StartAction::OpenWindow)
    lerno::ChooseWorkingFolder(options, QStringLiteral("/home/ann"), QStringLiteral("/data"),
                               QStringLiteral("/home/ann"));
  return 0;
}
