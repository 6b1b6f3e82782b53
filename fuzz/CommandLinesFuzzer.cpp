// The programs' command lines, read as each program reads them. The first
// input byte chooses the program (bits 0-1: 0 or 3 echosim, 1 rfstitch,
// 2 phantomgen) and, for echosim, whether letter case is ignored (bit 2); the
// rest are the arguments, separated by NUL or newline bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "apps/phantomgen/PhantomRequest.h"
#include "apps/rfstitch/RfstitchCommandLine.h"
#include "config/MessageLog.h"
#include "config/OptionCheck.h"
#include "config/OptionHandlers.h"
#include "config/SimulationOptions.h"
#include "fuzz/FuzzSupport.h"
#include "simulation/CommandLine.h"

namespace {

struct Table {
  std::vector<std::string> names;
  std::vector<echo::OptionSpec> specs;
};

Table readTable(const std::string& text) {
  Table table;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find(',', start), text.size());
    std::string name = text.substr(start, end - start);
    const bool valued = !name.empty() && name.back() == '=';
    if (valued) {
      name.pop_back();
    }
    table.names.push_back(name);
    table.specs.push_back({nullptr, valued});
    start = end + 1;
  }
  for (std::size_t i = 0; i < table.names.size(); ++i) {
    table.specs[i].name = table.names[i].c_str();
  }
  return table;
}

// The grid program's checks (and the PSF test driver's, which uses the same
// known-option check). The first argument is the table itself: option names
// separated by commas, "=" after a name that takes a value.
void echosimCommandLine(bool ignoreCase, const std::uint8_t* data, std::size_t size) {
  echo::fuzz::Arguments arguments("echosim", data, size);
  if (arguments.argc() < 2) {
    return;
  }
  const Table table = readTable(arguments.argv()[1]);
  // The table argument stands in for the program name.
  const int argc = arguments.argc() - 1;
  char** argv = arguments.argv() + 1;
  echo::commandLineProblem(argc, argv, table.specs, ignoreCase);

  const echo::CommandLine commandLine(argc, argv);
  for (const std::string& name : table.names) {
    commandLine.has(name.c_str());
    commandLine.value(name.c_str());
    commandLine.integerValue(name.c_str());
  }
  const char* const valued[] = {"--path", "--debug", "--i_line", "--dest_path"};
  commandLine.firstOptionWithoutValue(valued, 4);

  echo::MessageLog log;
  echo::handleDebugOption(argc, argv, log);
  echo::SimulationOptions options;
  echo::handleImageNameOption(argc, argv, options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const std::uint8_t choice = data[0];
  ++data;
  --size;
  switch (choice & 3) {
  case 1: {
    echo::fuzz::Arguments arguments("rfstitch", data, size);
    echo::RfstitchRequest request;
    echo::readRfstitchCommandLine(arguments.argc(), arguments.argv(), request);
    break;
  }
  case 2: {
    echo::fuzz::Arguments arguments("phantomgen", data, size);
    echo::PhantomRequest request;
    echo::readPhantomCommandLine(arguments.argc(), arguments.argv(), request);
    break;
  }
  default:
    echosimCommandLine((choice & 4) != 0, data, size);
  }
  return 0;
}
