#pragma once

#include <cstdint>
#include <vector>

namespace echo {

// The computational grid of a simulation (x lateral, y elevation, z depth, t).
struct Space {
  std::int32_t nbX = 0;       // grid points in x
  std::int32_t nbY = 0;       // grid points in y
  std::int32_t nbZ = 0;       // grid points in z of the resampled peak maps
  std::int32_t nbT = 0;       // time samples of the field
  std::vector<float> xAxis;   // m, lateral coordinates (nbX)
  std::vector<float> zAxis;   // m, depth coordinates (nbZ)
  std::vector<float> tAxis;   // s, time coordinates (nbT)
  float dz = 0;               // m, march step of the propagation
  float saveDz = 0;           // m, depth step between stored field planes
  float xMax = 0;             // m, lateral half-width of the imaged region
  float yMax = 0;             // m, elevation half-width of the imaged region
  float zMin = 0;             // m, first depth
  float zMax = 0;             // m, last depth of propagation
  std::int32_t nbSamples = 0; // samples of one RF line

  // Frees the three axes.
  void release();
};

} // namespace echo
