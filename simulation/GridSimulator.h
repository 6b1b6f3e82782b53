#pragma once

#include <cstdint>
#include <string>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "medium/Scatterers.h"
#include "propagation/PressureField.h"
#include "simulation/CommandLine.h"
#include "simulation/RunPlan.h"
#include "simulation/SimulationContext.h"

namespace echo {

// The simulator driver: owns one of each component, is built from the command
// line (reading every file it names) and computes one RF line or all of them.
// Construction throws std::runtime_error with a short fixed text when the
// command line holds something the program does not understand, when a
// required file is missing or unreadable, when the settings are unusable, or
// when the run could not finish: an output directory it cannot write, a stored
// field that is missing or does not match the settings. All of this is known
// before the first propagation.
class GridSimulator : public SimulationContext {
public:
  GridSimulator(int argc, char** argv);
  GridSimulator(const GridSimulator&) = delete;
  GridSimulator& operator=(const GridSimulator&) = delete;

  ErrorCode runAll();
  ErrorCode computeLine(std::int32_t lineNumber);
  ErrorCode computeAngleLine(std::int32_t direction);
  ErrorCode computeLineAt(std::int32_t index);
  // "--check": prints what the run would do and the warnings on its physics
  // and windows; computes nothing. 0 (the run can go), or 409 for an --i_line
  // outside the scan.
  ErrorCode checkRun();

  const std::string& destinationPath() const { return destinationPath_; }
  const RunPlan& plan() const { return plan_; }

private:
  void construct();
  void readSettings();
  // --free_field and --threads into the options.
  void applyComputationOptions();
  void loadApodizationFiles();
  void loadScatterers();
  void loadTransmitSignal();
  void loadNonlinearParameter();
  void applyScanOptions();
  ErrorCode checkedLineNumber(std::int32_t lineNumber) const;
  // Path of the .nlrf file of line `index` (0-based).
  std::string lineFileName(std::int32_t index) const;
  RunPlan planRun();
  // Output directories created (or, for a check, found creatable) and
  // writable, stored fields present and matching; throws otherwise.
  void prepareRun(bool createDirectories);
  void checkStoredFields();

  // Components, constructed in this order and destroyed in the reverse one.
  Probe probe_;
  PressureField pressureField_;
  Space space_;
  NonlinearParameter nonlinearParameter_;
  MessageLog log_;
  SimulationOptions options_;
  Scatterers scatterers_;

  ErrorCode settingsStatus_ = 0;
  ErrorCode signalStatus_ = 0;
  ErrorCode scattererStatus_ = 0;
  ErrorCode nonlinearStatus_ = 0;
  CommandLine commandLine_;
  bool runnable_ = false;
  RunPlan plan_;
  // A transmitted signal read with --signal_TX replaces the synthesized pulse
  // for every line; without it each line resynthesizes the pulse.
  bool transmitSignalFromFile_ = false;
  std::int32_t currentLine_ = 1;
  std::string destinationPath_;
};

} // namespace echo
