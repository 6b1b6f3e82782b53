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

// Transmitted pressure field of line `line` into `field`: by SVEA when
// options.useSvea is set, else by GASM on the spectra of `workspace` (reserved
// here on first use). A depth step between saved planes outside [1e-6, 1000] m
// is first replaced by the march step (level-2 message), and the elevation
// step of the grid is set to the element pitch. Returns the solver's result
// (0, 100 for memory, 404 or 407 for the sampled-map and field files), or
// 406 / 409 with a console message for settings or a line the propagation
// cannot use.
ErrorCode computeField(Probe& probe, Space& space, SimulationOptions& options, PressureField& field,
                       NonlinearParameter& beta, const MessageLog& log,
                       SpectralWorkspace& workspace, std::int32_t line);

} // namespace echo
