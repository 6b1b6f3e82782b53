#pragma once

#include <string>
#include <vector>

namespace echo {

// Where one RF trace of a picture lies in the medium (x lateral, z depth, in
// metres, z = 0 at the probe face): sample k is the echo of the point
// origin + (firstRange + k * rangeStep) * direction.
struct TracePlacement {
  float originX = 0;    // m
  float originZ = 0;    // m
  float directionX = 0; // unit vector along the trace
  float directionZ = 1;
  float firstRange = 0; // m from the origin to the point of sample 0
};

// The traces of a B-mode picture, ordered from left to right.
struct ImageGeometry {
  std::vector<TracePlacement> traces;
  float rangeStep = 0;  // m between samples: c / (2 fs), the two-way path of one sample
  float traceWidth = 0; // m, width shown for a picture of a single trace
  // Plane-wave acquisitions: depth of sample 0 of each steered direction's
  // columns (one per element position, which `traces` then describes); the
  // picture is their coherent compound. Empty for one trace per line.
  std::vector<float> compoundFirstDepths;
  std::string scanName; // "linear", "sectorial", "phased array", "plane-wave compound"
};

} // namespace echo
