/*
 * Locates a point on a pressure field's cell grid: nearestCell scans one axis from its last index
 * down, and fieldCell joins the x, y and depth indices into one flat offset with x varying
 * fastest.
 */
#include "rf/FieldCell.h"

#include <cmath>

#include "propagation/PressureField.h"

namespace echo {

std::int32_t nearestCell(float value, const float* axis, std::int32_t count, float spacing) {
  const float halfSpacing = spacing / 2.0f;
  // Scanning downward makes the higher index win when a value lies within half a spacing of two
  // axis points, such as exactly midway between them.
  for (std::int32_t m = count - 1; m >= 0; --m) {
    if (std::fabs(axis[m] - value) <= halfSpacing) {
      return m;
    }
  }
  return -1;
}

std::ptrdiff_t fieldCell(const PressureField& field, float pitch, const DepthPlanes& planes,
                         float x, float y, float z) {
  const std::int32_t ix = nearestCell(x, field.xAxis.data(), field.nbX, pitch);
  const std::int32_t iy = nearestCell(y, field.yAxis.data(), field.nbY, pitch);
  const std::int32_t iz = nearestCell(z, planes.z, planes.count, planes.spacing);
  if (ix < 0 || iy < 0 || iz < 0) {
    return -1;
  }
  return ix + static_cast<std::ptrdiff_t>(field.nbX) *
                  (iy + static_cast<std::ptrdiff_t>(field.nbY) * iz);
}

} // namespace echo
