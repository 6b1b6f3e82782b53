#include "propagation/FieldGrid.h"

#include <algorithm>
#include <limits>

#include "config/Probe.h"
#include "config/Space.h"

namespace echo {

FieldGridSize fieldGridSize(const Space& space) {
  FieldGridSize grid;
  grid.nbX = space.nbX;
  grid.nbY = space.nbY;
  grid.nbT = space.nbT;
  grid.nbF = space.nbT / 2 + 1;
  grid.nbZ = planeCount(space.zMax, space.dz);
  grid.nbZ2 = planeCount(space.zMax, space.saveDz);
  return grid;
}

std::int32_t planeCount(float zMax, float step) {
  const double count = static_cast<double>(zMax / step) + 1.5;
  // A step too small (or not a number) for the count to be represented gives
  // the largest count, which the allocation of the planes then refuses.
  if (!(count < static_cast<double>(std::numeric_limits<std::int32_t>::max()))) {
    return std::numeric_limits<std::int32_t>::max();
  }
  return std::max(0, static_cast<std::int32_t>(count));
}

void fillPlanePositions(float* z, std::int32_t count, float zMax) {
  if (count == 1) {
    z[0] = 0;
    return;
  }
  const float last = static_cast<float>(count - 1);
  for (std::int32_t k = 0; k < count; ++k) {
    z[k] = static_cast<float>(k) * zMax / last;
  }
}

std::int32_t firstColumnOffsetTimesTwo(std::int32_t nbX, std::int32_t nbActiveElements) {
  const bool sameParity = (nbX - nbActiveElements) % 2 == 0;
  return sameParity ? 1 - nbX : 2 - nbX;
}

std::int32_t elementOfColumn(std::int32_t column, std::int32_t nbX, std::int32_t nbActiveElements) {
  // x_i / pitch + (Na - 1) / 2, in half pitches.
  return (2 * column + firstColumnOffsetTimesTwo(nbX, nbActiveElements) + nbActiveElements - 1) / 2;
}

void buildFieldAxes(std::vector<float>& x, std::vector<float>& y, std::vector<float>& t,
                    std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, const Probe& probe) {
  const float pitch = probe.pitch;
  const float pitchY = probe.pitchY;
  x.resize(static_cast<std::size_t>(nbX));
  y.resize(static_cast<std::size_t>(nbY));
  t.resize(static_cast<std::size_t>(nbT));
  // Element centres lie on whole pitches for an odd aperture and on half
  // pitches for an even one; the grid is symmetric about the probe axis when
  // that puts columns on the element centres, and one column further right
  // otherwise, so that every element has a column at its centre.
  const std::int32_t twiceOffset = firstColumnOffsetTimesTwo(nbX, probe.nbActiveElements);
  for (std::int32_t i = 0; i < nbX; ++i) {
    const float column = static_cast<float>(i) * pitch;
    x[static_cast<std::size_t>(i)] = static_cast<float>(twiceOffset) * 0.5f * pitch + column;
  }
  for (std::int32_t j = 0; j < nbY; ++j) {
    y[static_cast<std::size_t>(j)] =
        static_cast<float>(j) * pitchY + pitchY * static_cast<float>(2 - nbY) * 0.5f;
  }
  const float start = 5.0f / probe.centralFrequency;
  for (std::int32_t k = 0; k < nbT; ++k) {
    t[static_cast<std::size_t>(k)] = static_cast<float>(k) / probe.samplingFrequency - start;
  }
}

std::vector<float> spectralAxis(const float* axis, std::int32_t n) {
  // A single point carries only the zero frequency (and has no step to read).
  return spectralAxisOfStep(n < 2 ? 1.0f : axis[1] - axis[0], n);
}

std::vector<float> spectralAxisOfStep(float step, std::int32_t n) {
  std::vector<float> frequencies(static_cast<std::size_t>(std::max(n, 0)), 0.0f);
  if (n < 2) {
    return frequencies;
  }
  const float count = static_cast<float>(n);
  for (std::int32_t i = 0; i < n; ++i) {
    frequencies[static_cast<std::size_t>(i)] =
        static_cast<float>(std::min(i, n - i)) / count / step;
  }
  return frequencies;
}

std::int32_t lowerIndex(const float* axis, std::int32_t n, float value) {
  // Below the first abscissa (or a NaN) the first cell is used.
  if (n <= 0 || !(value >= axis[0])) {
    return 0;
  }
  // Axes ascend, so the last abscissa not above the value precedes the first one above it.
  const float* above = std::upper_bound(axis, axis + n, value);
  return static_cast<std::int32_t>(above - axis) - 1;
}

} // namespace echo
