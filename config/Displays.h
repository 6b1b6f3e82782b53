#pragma once

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;

// Configuration displays, printed to standard output whatever the log level,
// in the display units (MHz, kPa, micrometres, millimetres).
void printProbe(const Probe& probe);
void printSpace(const Space& space);
void printOptions(const SimulationOptions& options);

} // namespace echo
