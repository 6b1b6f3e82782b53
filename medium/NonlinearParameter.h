#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

// Coefficient of nonlinearity beta = 1 + B/2A of the medium, a map over lateral
// position x and depth z (uniform in elevation). Stored x-major: (ix, iz) at
// ix * nbZ + iz. A fresh map is 10 x 10 zeros (no nonlinearity).
struct NonlinearParameter {
  std::vector<float> betaMap;  // beta at (ix, iz), x-major
  std::vector<float> xAxis;    // m, lateral positions centred on the probe axis
  std::vector<float> zAxis;    // m, depths
  std::string betaPlaneFile;   // path of the sampled-map file written by the solvers
  std::string sourceFile;      // path of the map file read, empty for a built-in map
  std::int32_t nbX = 10;       // columns
  std::int32_t nbZ = 10;       // rows
  bool loadedFromFile = false; // a file map is never replaced by the default map
  bool homogeneous = true;     // minValue == maxValue
  float dx = 0;                // m, lateral step
  float zMax = 0;              // m, depth of the last row
  float minValue = 0;
  float maxValue = 0;

  NonlinearParameter();

  // Constant map of 3.5 (B/A = 5), nbX x nbZ, lateral step dx, depths 0..zMax.
  void defineConstant(std::int32_t nbX, std::int32_t nbZ, float dx, float zMax);
  // Rebuilds the constant map (1000 rows) when the geometry changed and no file was loaded.
  void ensureDefault(std::int32_t nbX, float dx, float zMax);
  // Reads a map file over a lateral extent `width`; 401 when it cannot be read,
  // or, after a message naming it, when it is shorter than its sizes announce
  // (the previous map is then kept).
  ErrorCode loadFile(const std::string& path, float width, float zMax);
  void updateRange();
  bool isHomogeneous();
  // Procedural shapes ("Homogeneous", "Circle", "Bubbles", ...) on the existing axes.
  void defineByKeyword(float value, const std::string& keyword);
};

} // namespace echo
