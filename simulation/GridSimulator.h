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
#include "simulation/SimulationContext.h"

namespace echo {

// The simulator driver: owns one of each component, is built from the command
// line (reading every file it names) and computes one RF line or all of them.
// Construction throws std::runtime_error with a short fixed text when a
// required file is missing or unreadable.
class GridSimulator : public SimulationContext {
public:
  GridSimulator(int argc, char** argv);
  GridSimulator(const GridSimulator&) = delete;
  GridSimulator& operator=(const GridSimulator&) = delete;

  ErrorCode runAll();
  ErrorCode computeLine(std::int32_t lineNumber);
  ErrorCode computeAngleLine(std::int32_t direction);
  ErrorCode computeLineAt(std::int32_t index);

  const std::string& destinationPath() const { return destinationPath_; }

private:
  void construct();
  void readSettings();
  void loadApodizationFiles();
  void loadScatterers();
  void loadTransmitSignal();
  void loadNonlinearParameter();
  void applyScanOptions();
  ErrorCode checkedLineNumber(std::int32_t lineNumber) const;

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
  // A transmitted signal read with --signal_TX replaces the synthesized pulse
  // for every line; without it each line resynthesizes the pulse.
  bool transmitSignalFromFile_ = false;
  std::int32_t currentLine_ = 1;
  std::string destinationPath_;
};

} // namespace echo
