/*
 * Resamples a row-major map onto another grid. Each target row's source cell along z is located
 * once and its pair of source rows is reused for the whole output row. The last source row or
 * column switches to one-dimensional interpolation, or to a held value, so no index past the map
 * is read.
 */
#include "propagation/BilinearResample.h"

#include <cstddef>

#include "propagation/FieldGrid.h"

namespace echo {

void bilinearResample(const float* sourceX, std::int32_t n, const float* sourceZ, std::int32_t m,
                      const float* source, const float* targetX, std::int32_t p,
                      const float* targetZ, std::int32_t q, float* output) {
  const std::size_t rowLength = static_cast<std::size_t>(n);
  for (std::int32_t b = 0; b < q; ++b) {
    const float z = targetZ[b];
    const std::int32_t j = lowerIndex(sourceZ, m, z);
    // A target at or beyond the last depth, or a map with m equal to 1, gives j = m - 1. Both row
    // pointers then alias row j and the z weights are never used.
    const bool lastRow = j == m - 1;
    // Weights along z of rows j and j+1 (not used on the last row, which is held).
    const float z0 = sourceZ[j];
    const float z1 = lastRow ? z0 : sourceZ[j + 1];
    const float* row0 = source + static_cast<std::size_t>(j) * rowLength;
    const float* row1 = lastRow ? row0 : row0 + rowLength;
    float* out = output + static_cast<std::size_t>(b) * static_cast<std::size_t>(p);
    for (std::int32_t a = 0; a < p; ++a) {
      const float x = targetX[a];
      const std::int32_t i = lowerIndex(sourceX, n, x);
      const bool lastColumn = i == n - 1;
      if (lastColumn && lastRow) {
        out[a] = row0[i];
      } else if (lastColumn) {
        // On the last column only z is interpolated. For example, z0 = 0, z1 = 2 and z = 0.5 give
        // 0.25·row1 + 0.75·row0.
        out[a] = ((z - z0) * row1[i] + (z1 - z) * row0[i]) / (z1 - z0);
      } else if (lastRow) {
        const float x0 = sourceX[i];
        const float x1 = sourceX[i + 1];
        out[a] = (row0[i + 1] * (x - x0) + (x1 - x) * row0[i]) / (x1 - x0);
      } else {
        const float x0 = sourceX[i];
        const float x1 = sourceX[i + 1];
        // Below the first abscissas, lowerIndex returns 0 and x - x0 or z - z0 turns negative,
        // which extrapolates along the first cell instead of clamping.
        const float d = (z1 - z0) * (x1 - x0);
        out[a] = (row0[i + 1] * (x - x0) * (z1 - z) + row0[i] * (x1 - x) * (z1 - z) +
                  row1[i] * (x1 - x) * (z - z0) + row1[i + 1] * (x - x0) * (z - z0)) /
                 d;
      }
    }
  }
}

} // namespace echo
