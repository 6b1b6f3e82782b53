#include "propagation/PlaneAccumulation.h"

#include <algorithm>
#include <cmath>

namespace echo {

void accumulatePlanePeak(const double *field, std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                         std::int32_t plane, float *peaks) {
  const std::size_t nx = static_cast<std::size_t>(nbX);
  const std::size_t ny = static_cast<std::size_t>(nbY);
  const std::size_t nt = static_cast<std::size_t>(nbT);
  float *planePeaks = peaks + nx * ny * static_cast<std::size_t>(plane);
  for (std::size_t ix = 0; ix < nx; ++ix) {
    for (std::size_t iy = 0; iy < ny; ++iy) {
      const double *trace = field + (ix * ny + iy) * nt;
      double peak = 0;
      for (std::size_t it = 0; it < nt; ++it) {
        peak = std::max(peak, std::fabs(trace[it]));
      }
      float &stored = planePeaks[ix + nx * iy];
      stored = std::max(stored, static_cast<float>(peak));
    }
  }
}

void accumulateFullField(const double *field, float *store, std::int32_t nbX, std::int32_t nbY,
                         std::int32_t nbSavedPlanes, std::int32_t nbT, std::int32_t plane,
                         std::int32_t shift) {
  const std::size_t nx = static_cast<std::size_t>(nbX);
  const std::size_t ny = static_cast<std::size_t>(nbY);
  const std::size_t nt = static_cast<std::size_t>(nbT);
  const std::size_t planeBlock = nx * ny;
  const std::size_t timeBlock = planeBlock * static_cast<std::size_t>(nbSavedPlanes);
  // Reduced once so that the circular index below never overflows.
  const std::size_t delay = static_cast<std::size_t>(((shift % nbT) + nbT) % nbT);
  for (std::size_t it = 0; it < nt; ++it) {
    const std::size_t source = it + delay < nt ? it + delay : it + delay - nt;
    float *target = store + it * timeBlock + static_cast<std::size_t>(plane) * planeBlock;
    for (std::size_t iy = 0; iy < ny; ++iy) {
      for (std::size_t ix = 0; ix < nx; ++ix) {
        target[ix + nx * iy] += static_cast<float>(field[(ix * ny + iy) * nt + source]);
      }
    }
  }
}

void squareInPlace(double *a, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    a[i] = a[i] * a[i];
  }
}

std::int32_t planeDelaySamples(float z, float soundSpeed, float samplingFrequency) {
  return static_cast<std::int32_t>(static_cast<double>(z / soundSpeed * samplingFrequency) + 0.5);
}

} // namespace echo
