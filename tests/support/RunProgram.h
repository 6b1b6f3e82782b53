#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

namespace echo::testing {

struct ProgramRun {
  std::string output; // standard output
  int status = -1;    // exit status (0-255)
};

// Runs one of the built programs with `arguments` in `workingDirectory`,
// capturing its standard output.
inline ProgramRun runProgram(const std::string& program, const std::string& arguments,
                             const std::string& workingDirectory) {
  const std::string command = "cd '" + workingDirectory + "' && '" + std::string(ECHOSIM_BIN_DIR) +
                              "/" + program + "' " + arguments + " 2>/dev/null";
  ProgramRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    return run;
  }
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
    run.output.append(buffer, n);
  }
  const int waitStatus = pclose(pipe);
  run.status = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
  return run;
}

} // namespace echo::testing
