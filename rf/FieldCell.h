#pragma once

#include <cstddef>
#include <cstdint>

namespace echo {

struct PressureField;

// Last index m < count with |axis[m] - value| <= spacing / 2, or -1 when the
// value lies in no cell of the axis.
std::int32_t nearestCell(float value, const float* axis, std::int32_t count, float spacing);

// The depth planes a scatterer is located on: the peak planes or the stored
// time-resolved planes of a field.
struct DepthPlanes {
  const float* z = nullptr; // m, ascending
  std::int32_t count = 0;
  float spacing = 0; // m; 0 for a single plane, which only holds its own depth
};

// Offset ix + nbX (iy + nbY iz) of the field cell holding the point (x, y, z):
// x and y within half a pitch of the field's x and y axes, z within half a
// plane spacing; -1 when the point lies outside the field.
std::ptrdiff_t fieldCell(const PressureField& field, float pitch, const DepthPlanes& planes,
                         float x, float y, float z);

} // namespace echo
