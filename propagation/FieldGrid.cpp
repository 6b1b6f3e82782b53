#include "propagation/FieldGrid.h"

#include <algorithm>

namespace echo {

std::int32_t lowerIndex(const float *axis, std::int32_t n, float value) {
  // Below the first abscissa (or a NaN) the first cell is used.
  if (n <= 0 || !(value >= axis[0])) {
    return 0;
  }
  // Axes ascend, so the last abscissa not above the value follows the first one above it.
  const float *above = std::upper_bound(axis, axis + n, value);
  return static_cast<std::int32_t>(above - axis) - 1;
}

} // namespace echo
