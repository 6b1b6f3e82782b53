#pragma once

#include <cstdint>

#include <fftw3.h>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
struct Probe;
struct Space;
struct SimulationOptions;
struct PressureField;
struct NonlinearParameter;

// Transmitted pressure field of line `line` by the generalized angular
// spectrum method: the source plane is transformed to (kx, ky, f) and marched
// in depth with a per-component propagator including power-law attenuation,
// while the quasi-linear second-order part, driven by the square of the linear
// field, is accumulated along z with the trapezoidal rule. Peaks of the linear
// and of the nonlinear part go to `field` (and their sum to the stored
// time-resolved field in delay-and-sum mode). `sourceSpectrum` and
// `workSpectrum` hold at least Nx * Ny * (Nt / 2 + 1) values. With
// options.freeField the march runs on the extended grid of the free field
// (TransformGrid.h), whose margin absorbs what leaves the stored columns, with
// decaying evanescent components and band-limited transforms
// (BandTransforms.h); the two spectra are then not used (they may be null).
// Returns 0, 100 (memory), 404 (sampled map file) or 407 (field file), or the
// resampling result.
ErrorCode runGasm(Probe& probe, Space& space, const SimulationOptions& options,
                  PressureField& field, const NonlinearParameter& beta, const MessageLog& log,
                  std::int32_t line, fftw_complex* sourceSpectrum, fftw_complex* workSpectrum);

} // namespace echo
