// Command-line reading of the grid program (and of the PSF test driver, which
// uses the same check): the known-option check against a table, the option
// lookups with their values, and the handlers of the PSF extraction mode.
// The first argument of the input is the table itself: option names
// separated by commas, "=" after a name that takes a value; the first input
// byte says whether letter case is ignored.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  echo::fuzz::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) {
    return 0;
  }
  const bool ignoreCase = (data[0] & 1) != 0;
  echo::fuzz::Arguments arguments("echosim", data + 1, size - 1);
  if (arguments.argc() < 2) {
    return 0;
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
  return 0;
}
