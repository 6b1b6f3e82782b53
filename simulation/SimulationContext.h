#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
struct NonlinearParameter;
struct PressureField;
struct Probe;
struct Scatterers;
struct SimulationOptions;
struct Space;

// The components of one simulation, reached through non-owning references.
// The context never creates or frees them.
class SimulationContext {
public:
  Probe& probe() const { return *probe_; }
  Space& space() const { return *space_; }
  Scatterers& scatterers() const { return *scatterers_; }
  SimulationOptions& options() const { return *options_; }
  NonlinearParameter& nonlinearParameter() const { return *nonlinearParameter_; }
  PressureField& pressureField() const { return *pressureField_; }
  MessageLog& log() const { return *log_; }

  void setProbe(Probe& probe) { probe_ = &probe; }
  void setSpace(Space& space) { space_ = &space; }
  void setScatterers(Scatterers& scatterers) { scatterers_ = &scatterers; }
  void setOptions(SimulationOptions& options) { options_ = &options; }
  void setNonlinearParameter(NonlinearParameter& beta) { nonlinearParameter_ = &beta; }
  void setPressureField(PressureField& field) { pressureField_ = &field; }
  void setLog(MessageLog& log) { log_ = &log; }

  // Lines start ... nbLines-1 into one .nlrf image, or only the transmitted
  // field of the central line in one-way field mode.
  ErrorCode computeRfLines(std::int32_t start);
  // The --pas driver: images an axial line of reflectors and extracts its PSFs.
  ErrorCode runPsfExtraction(int argc, char** argv);

private:
  Probe* probe_ = nullptr;
  Space* space_ = nullptr;
  Scatterers* scatterers_ = nullptr;
  SimulationOptions* options_ = nullptr;
  NonlinearParameter* nonlinearParameter_ = nullptr;
  PressureField* pressureField_ = nullptr;
  MessageLog* log_ = nullptr;
};

} // namespace echo
