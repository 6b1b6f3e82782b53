#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
struct Probe;
struct Space;
struct SimulationOptions;
struct PressureField;
struct NonlinearParameter;

// Transmitted pressure field of line `line` by the slowly-varying-envelope
// solver: the total field is marched in depth with an explicit Euler step in
// the interaction picture (the spectrum is kept with the linear propagation
// phase removed; the phase is put back only to form the field of a plane), the
// square of the total field driving the nonlinear term, with power-law
// attenuation as a per-step amplitude factor. `peakLinear` receives the peak of
// the fundamental band (below 1.5 f0) and `peakNonlinear` that of the second
// harmonic the nonlinearity generated (1.5 f0 to 2.5 f0), as the GASM's linear
// and nonlinear parts; the stored time-resolved field is the total field. With
// options.freeField the march runs on the extended grid of the free field
// (TransformGrid.h), whose margin absorbs what leaves the stored columns, and
// the evanescent components decay. Returns 0, 100 (memory), 404 (sampled map
// file) or 407 (field file), or the resampling result.
ErrorCode runSvea(Probe& probe, Space& space, const SimulationOptions& options,
                  PressureField& field, const NonlinearParameter& beta, const MessageLog& log,
                  std::int32_t line);

} // namespace echo
