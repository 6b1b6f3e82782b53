#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
struct Probe;
struct Space;

// Result of one propagation: per-plane peak pressures of the fundamental and of
// the nonlinear part, optionally the time-resolved field, and their axes. An
// empty vector stands for an absent array. The peaks are over time, per plane
// and column: GASM's of the linear field and of the nonlinear part; SVEA's of
// the fundamental (the total field less what the nonlinearity generated from
// 1.5 f0 up) and of the generated second harmonic (its band from 1.5 f0 to
// 2.5 f0), the two parts that the echo synthesis weights.
struct PressureField {
  std::int32_t nbX = 0;             // points in x
  std::int32_t nbY = 0;             // points in y
  std::int32_t nbPlanes = 0;        // z planes of the peak arrays
  std::int32_t nbT = 0;             // time samples of the stored time-resolved fields
  std::int32_t nbFieldPlanes = 0;   // z planes of fullField / reducedField
  std::vector<float> xAxis;         // m (nbX)
  std::vector<float> yAxis;         // m (nbY)
  std::vector<float> planeZ;        // m (nbPlanes)
  std::vector<float> fieldZ;        // m (nbFieldPlanes)
  std::vector<float> peakLinear;    // (ix, iy, l) at ix + nbX*(iy + nbY*l), Pa: fundamental
  std::vector<float> peakNonlinear; // same layout, Pa: nonlinear part or second harmonic
  std::vector<float> peakExtra;     // same layout, only carried by files
  std::vector<float> fullField;     // (ix, iy, l, it) at ix + nbX*(iy + nbY*(l + nbFieldPlanes*it))
  std::vector<float> reducedField;  // (ix, l, it) at ix + nbX*(l + nbFieldPlanes*it)
  std::string filePath;             // pressure-field file of the current line
  const MessageLog* log = nullptr;
  bool hasPeakExtra = false;

  void setLog(const MessageLog& messageLog) { log = &messageLog; }
  void allocate(std::int32_t nbX, std::int32_t nbY, std::int32_t nbPlanes);
  void release();
  void windowFullField(std::int32_t nbFieldPlanes, std::int32_t nbT, float zMax);
  // Moves the peaks onto the Space grid; 406 (field unchanged) when the Space
  // axes do not match the field.
  ErrorCode resampleToSpace(const Probe& probe, const Space& space);
  ErrorCode writeFieldFile(const std::string& path, bool includeReduced, bool includeFull) const;
  ErrorCode readFieldFile(const std::string& path);
};

} // namespace echo
