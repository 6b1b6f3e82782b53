#pragma once

#include <cstdint>
#include <vector>

#include "config/ErrorCode.h"
#include "propagation/FieldGrid.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;
struct PressureField;
class MessageLog;

// Start of a solver run: prints `banner`, sizes `field` for the Nz2 saved
// planes of the Space grid and fills their depths, prints "Allocate
// variables\n" (level 2) and returns the grid.
FieldGridSize prepareField(PressureField& field, const Space& space, const MessageLog& log,
                           const char* banner);

// Zeroed storage of the time-resolved field (Nz2 * Nt * Ny * Nx floats) for the
// delay-and-sum reconstruction. When memory is short: the console message
// "\nNot enough contiguous memory to store full 3D+t field\n" and 100.
ErrorCode allocateFullField(PressureField& field, const FieldGridSize& grid);

// Peak over time of the stored block ix < Nx, iy < Ny of the field plane
// into `peaks` at saved plane `savedPlane` and, when the time-resolved field is
// stored, that block delayed by `shift` samples added to it. The columns of
// the plane hold `nbRows` >= Ny traces each (Ny on the periodic grid, more on
// the extended grid of the free field).
void recordBlock(const double* plane, std::int32_t nbRows, std::vector<float>& peaks,
                 PressureField& field, const FieldGridSize& grid, std::int32_t savedPlane,
                 std::int32_t shift);

// Console message for working arrays or transform plans that cannot be
// allocated; returns 100.
ErrorCode reportPropagationMemory();

// Last steps of a propagation: taper of the stored time-resolved field; the
// one-way field file, or the resampling of the peaks onto the Space grid
// (spatial-impulse-response mode) with the field file when saveAllField is set;
// the time-resolved field is then dropped unless the delay-and-sum
// reconstruction needs it.
// Returns the result of the field file or resampling, or `provisional` when
// that step succeeded (an earlier failure is not hidden by a later success).
ErrorCode finishField(PressureField& field, const Probe& probe, const Space& space,
                      const SimulationOptions& options, const FieldGridSize& grid,
                      ErrorCode provisional);

} // namespace echo
