#include <cstdio>
#include <exception>

#include "HelpText.h"
#include "simulation/CommandLine.h"
#include "simulation/GridSimulator.h"

// Simulator entry: help text, or construct the grid simulator from the
// command line and run it (or, with --check, show what the run would do). A
// refused construction gives -1.
int main(int argc, char** argv) {
  if (argc == 1 || echo::findArgument(argv, "--help", argc) >= 0) {
    std::printf("%s\n", echo::kEchosimHelpText);
    return 0;
  }
  try {
    echo::GridSimulator simulator(argc, argv);
    if (echo::findArgument(argv, "--check", argc) >= 0) {
      return simulator.checkRun();
    }
    return simulator.runAll();
  } catch (const std::exception& refusal) {
    std::printf("%s\n", refusal.what());
    return -1;
  }
}
