/*
 * Steps shared by the solvers around one propagation, called in this order: prepareField sizes the
 * field, allocateFullField runs only for delay-and-sum, recordBlock runs once per saved plane, and
 * finishField runs last. recordBlock adds to fullField only when it was allocated. finishField
 * uses the field's filePath and the grid returned by prepareField.
 */
#include "propagation/SolverOutput.h"

#include <cstdio>
#include <new>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "propagation/PlaneAccumulation.h"
#include "propagation/PressureField.h"

namespace echo {

FieldGridSize prepareField(PressureField& field, const Space& space, const MessageLog& log,
                           const char* banner) {
  log.say(2, banner);
  const FieldGridSize grid = fieldGridSize(space);
  field.allocate(grid.nbX, grid.nbY, grid.nbZ2);
  log.say(2, "Allocate variables\n");
  fillPlanePositions(field.planeZ.data(), grid.nbZ2, space.zMax);
  return grid;
}

ErrorCode allocateFullField(PressureField& field, const FieldGridSize& grid) {
  std::size_t count = 0;
  // The overflow check and the max_size bound turn an impossible size into kOutOfMemory, rather
  // than a wrapped count or std::length_error.
  bool allocated =
      !__builtin_mul_overflow(grid.nbSamples(), static_cast<std::size_t>(grid.nbZ2), &count) &&
      count <= field.fullField.max_size();
  if (allocated) {
    try {
      field.fullField.assign(count, 0.0f);
    } catch (const std::bad_alloc&) {
      allocated = false;
    }
  }
  if (!allocated) {
    std::printf("\nNot enough contiguous memory to store full 3D+t field\n");
    return kOutOfMemory;
  }
  return kSuccess;
}

void recordBlock(const double* plane, std::int32_t nbRows, std::vector<float>& peaks,
                 PressureField& field, const FieldGridSize& grid, std::int32_t savedPlane,
                 std::int32_t shift) {
  accumulateBlockPeak(plane, nbRows, grid.nbX, grid.nbY, grid.nbT, savedPlane, peaks.data());
  if (!field.fullField.empty()) {
    accumulateBlockFullField(plane, nbRows, field.fullField.data(), grid.nbX, grid.nbY, grid.nbZ2,
                             grid.nbT, savedPlane, shift);
  }
}

ErrorCode reportPropagationMemory() {
  std::printf("\nNot enough memory for the arrays of the propagation\n");
  return kOutOfMemory;
}

ErrorCode finishField(PressureField& field, const Probe& probe, const Space& space,
                      const SimulationOptions& options, const FieldGridSize& grid,
                      ErrorCode provisional) {
  // The taper comes before any write or resampling, so a kept fullField is always tapered.
  if (!field.fullField.empty()) {
    field.windowFullField(grid.nbZ2, grid.nbT, space.zMax);
  }
  ErrorCode result = kSuccess;
  // The one-way field is written on its original planes, without resampling. Delay-and-sum neither
  // resamples nor writes.
  if (options.doOneWayField) {
    result = field.writeFieldFile(field.filePath, false, false);
  } else if (!options.reconstructionDas) {
    result = field.resampleToSpace(probe, space);
    if (result == kSuccess && options.saveAllField) {
      result = field.writeFieldFile(field.filePath, false, false);
    }
  }
  if (!options.reconstructionDas) {
    field.fullField = {};
  }
  // A failure here takes precedence. Otherwise the earlier provisional code, for instance from
  // beta sampling, is returned.
  return result != kSuccess ? result : provisional;
}

} // namespace echo
