/*
 * Reduces field blocks, stored column by column as (x, row, t) with t fastest, into running peak
 * maps and a time-major full-field store. It also holds the squaring and depth-delay helpers of
 * the march. A peak is only ever raised to the max of its stored value and the new one, so peak
 * arrays must hold zero or earlier peaks before the first call. Full-field values are added with
 * +=, so repeated calls on one plane sum. The non-block wrappers pass Ny as the row count.
 */
#include "propagation/PlaneAccumulation.h"

#include <algorithm>
#include <cmath>

namespace echo {

// Returns 0 when n is 0: the lanes start at zero and absolute values are never negative. Samples
// past the last full group of eight fold into lane 0.
double tracePeak(const double* trace, std::size_t n) {
  // Independent partial maxima: the comparisons of one trace do not wait on
  // each other (the maximum does not depend on the order of the samples).
  constexpr std::size_t kLanes = 8;
  double lane[kLanes] = {};
  std::size_t it = 0;
  for (; it + kLanes <= n; it += kLanes) {
    for (std::size_t j = 0; j < kLanes; ++j) {
      lane[j] = std::max(lane[j], std::fabs(trace[it + j]));
    }
  }
  for (; it < n; ++it) {
    lane[0] = std::max(lane[0], std::fabs(trace[it]));
  }
  return *std::max_element(lane, lane + kLanes);
}

void accumulateColumnPeaks(const double* column, std::int32_t nbY, std::int32_t nbT, float* peaks,
                           std::size_t stride) {
  const std::size_t nt = static_cast<std::size_t>(nbT);
  for (std::size_t iy = 0; iy < static_cast<std::size_t>(nbY); ++iy) {
    // Consecutive rows sit `stride` floats apart; accumulateBlockPeak passes nx, so the peak of
    // (ix, iy) lands at ix + nx * iy.
    float& stored = peaks[iy * stride];
    stored = std::max(stored, static_cast<float>(tracePeak(column + iy * nt, nt)));
  }
}

void accumulatePlanePeak(const double* field, std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                         std::int32_t plane, float* peaks) {
  accumulateBlockPeak(field, nbY, nbX, nbY, nbT, plane, peaks);
}

void accumulateBlockPeak(const double* field, std::int32_t nbRows, std::int32_t nbX,
                         std::int32_t nbY, std::int32_t nbT, std::int32_t plane, float* peaks) {
  const std::size_t nx = static_cast<std::size_t>(nbX);
  // nbRows may exceed nbY, as in an extended block; only the first nbY rows of each column are
  // read.
  const std::size_t columnSize = static_cast<std::size_t>(nbRows) * static_cast<std::size_t>(nbT);
  // Each saved plane takes nx * ny floats; for example nx = 4, ny = 2 and plane 3 start at offset
  // 24.
  float* planePeaks = peaks + nx * static_cast<std::size_t>(nbY) * static_cast<std::size_t>(plane);
  for (std::size_t ix = 0; ix < nx; ++ix) {
    accumulateColumnPeaks(field + ix * columnSize, nbY, nbT, planePeaks + ix, nx);
  }
}

void accumulateFullField(const double* field, float* store, std::int32_t nbX, std::int32_t nbY,
                         std::int32_t nbSavedPlanes, std::int32_t nbT, std::int32_t plane,
                         std::int32_t shift) {
  accumulateBlockFullField(field, nbY, store, nbX, nbY, nbSavedPlanes, nbT, plane, shift);
}

void accumulateBlockFullField(const double* field, std::int32_t nbRows, float* store,
                              std::int32_t nbX, std::int32_t nbY, std::int32_t nbSavedPlanes,
                              std::int32_t nbT, std::int32_t plane, std::int32_t shift) {
  const std::size_t nx = static_cast<std::size_t>(nbX);
  const std::size_t ny = static_cast<std::size_t>(nbY);
  const std::size_t rows = static_cast<std::size_t>(nbRows);
  const std::size_t nt = static_cast<std::size_t>(nbT);
  const std::size_t planeBlock = nx * ny;
  const std::size_t timeBlock = planeBlock * static_cast<std::size_t>(nbSavedPlanes);
  // Reduced once so that the circular index below never overflows.
  const std::size_t delay = static_cast<std::size_t>(((shift % nbT) + nbT) % nbT);
  for (std::size_t it = 0; it < nt; ++it) {
    // Circular read: with nt = 10 and delay 7, output sample 5 takes source sample 2.
    const std::size_t source = it + delay < nt ? it + delay : it + delay - nt;
    // The store is indexed [t][saved plane][y][x].
    float* target = store + it * timeBlock + static_cast<std::size_t>(plane) * planeBlock;
    for (std::size_t iy = 0; iy < ny; ++iy) {
      for (std::size_t ix = 0; ix < nx; ++ix) {
        target[ix + nx * iy] += static_cast<float>(field[(ix * rows + iy) * nt + source]);
      }
    }
  }
}

void squareInPlace(double* a, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = a[i] * a[i];
  }
}

std::int32_t planeDelaySamples(float z, float soundSpeed, float samplingFrequency) {
  // Delay z / c in samples, rounded by adding 0.5 before truncation; z = 0.03 m, c = 1500 m/s and
  // fs = 40 MHz give 800.
  return static_cast<std::int32_t>(static_cast<double>(z / soundSpeed * samplingFrequency) + 0.5);
}

} // namespace echo
