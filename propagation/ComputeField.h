#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
class SpectralWorkspace;
struct Probe;
struct Space;
struct SimulationOptions;
struct PressureField;
struct NonlinearParameter;

// Transmitted pressure field of line `line` by GASM or SVEA, into `field`.
ErrorCode computeField(Probe& probe, Space& space, SimulationOptions& options, PressureField& field,
                       NonlinearParameter& beta, const MessageLog& log,
                       SpectralWorkspace& workspace, std::int32_t line);

} // namespace echo
