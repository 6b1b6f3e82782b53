#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;

// Point reflectors of the medium, kept in ascending x so that the reflectors
// under a line form one contiguous index run.
struct Scatterers {
  float density = 0;                     // reflectors per resolution cell (line types: count)
  std::int32_t count = 0;                // number of reflectors N
  std::vector<float> x, y, z, amplitude; // working set, m and signed amplitude
  std::int32_t windowFirst = 0;          // first index of the current line's lateral window
  std::int32_t windowLast = -1;          // last index of that window
  std::int32_t windowCount = 0;          // reflectors used for the current line
  float resolutionCellVolume = 0;        // m3
  std::vector<float> unrotatedX, unrotatedY, unrotatedZ, unrotatedAmplitude; // before rotation
  std::vector<std::int32_t> selection; // indices used for the current line
  std::string type;                    // phantom type keyword
  float xHalfWidth = 0;                // m
  float yHalfWidth = 0;                // m
  float zExtent = 0;                   // m (axial-line spacing for makeAxialLine)
  float zMinimum = 0;                  // m
  float zMaximum = 0;                  // m
  float psfDepth = 0;                  // m, depth of the single "PSF" reflector

  // Seeds rand() with the calendar time.
  Scatterers();

  void release();
  void allocate();
  void configure(float density, const std::string& type, const Space& space, const Probe& probe);
  // Builds the set from type and density once: 0, 501 for an unknown type, 502
  // for a count the layout cannot hold (nothing is built).
  ErrorCode generate();
  // 402 when the file cannot be read or is shorter than its count announces;
  // the set is then empty.
  ErrorCode importFile(const std::string& fileName, const Space& space);
  ErrorCode saveFile(const std::string& fileName) const;
  void saveUnrotatedSet();
  // Rebuilds the working set from the unrotated copy (saveUnrotatedSet first).
  void rotate(float angle, float lateralShift, float radius);
  void resetSelection();
  ErrorCode makeAxialLine(std::int32_t n, float zStart, float zEnd);
};

// Reorders entries first..last of the four parallel arrays by ascending x.
void sortByX(float* x, float* y, float* z, float* amplitude, std::int32_t first, std::int32_t last);

} // namespace echo
