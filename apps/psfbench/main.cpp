#include <cstdio>
#include <string>

#include "BenchPreparation.h"
#include "HelpText.h"
#include "config/FileAccess.h"
#include "config/OptionCheck.h"
#include "psf/PsfBench.h"

// Every input is a fixed file of the working directory; the only option is
// --help. The inputs and the output directory are checked before the run.
int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help") {
      std::printf("%s", echo::kPsfbenchHelpText);
      return 0;
    }
  }
  constexpr echo::OptionSpec kOptions[] = {{"--help", false}};
  if (const std::string problem = echo::commandLineProblem(argc, argv, kOptions, false);
      !problem.empty()) {
    std::printf("%s\n", problem.c_str());
    return 1;
  }
  if (const echo::ErrorCode ready = echo::prepareBenchRun(); ready != echo::kSuccess) {
    return ready;
  }
  const echo::ErrorCode result = echo::runPsfBench();
  if (result == echo::kSettingsFileError) {
    echo::sayWhyNotOpened("save_settings.txt");
  }
  return result;
}
