#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;
struct PressureField;

// What a stored pressure field holds: its sizes and axes, from the header of a
// field file or from a field read into memory.
struct StoredFieldLayout {
  std::int32_t nbX = 0;      // points in x
  std::int32_t nbY = 0;      // points in y
  std::int32_t nbPlanes = 0; // peak planes
  std::int32_t nbT = 0;      // time samples of the time-resolved field (1 without it)
  bool hasFullField = false; // the time-resolved 3-D field follows the peaks
  std::vector<float> xAxis;  // m
  std::vector<float> yAxis;  // m
  std::vector<float> planeZ; // m
};

// Prints why the stored field at `path` cannot be used, with what "Do
// nonlinear propagation = 0" means and how to compute the field instead;
// returns 403.
ErrorCode refuseStoredField(const std::string& path, const std::string& reason);

// Reads the header and the axes of the field file at `path` and checks that the
// file holds every array its header announces, without reading the peaks.
// Prints the file, the reason and what 'Do nonlinear propagation = 0' means,
// and returns 403, when the file cannot be opened or is short.
ErrorCode readStoredFieldLayout(const std::string& path, StoredFieldLayout& layout);

StoredFieldLayout layoutOf(const PressureField& field);

// Checks a stored field against the run these records describe: the x and y
// points and axes (pitch, active elements), the plane count and the depths
// they span (the Space grid after a resampling, the march planes from 0 to
// zMax for a one-way field or a time-resolved one), and the time-resolved
// field that the delay-and-sum reconstruction needs. The first difference is
// printed with the settings lines it comes from, and the result is 403.
ErrorCode checkStoredFieldLayout(const std::string& path, const StoredFieldLayout& layout,
                                 const Probe& probe, const Space& space,
                                 const SimulationOptions& options);

} // namespace echo
