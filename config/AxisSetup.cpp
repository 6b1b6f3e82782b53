#include "config/AxisSetup.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"

namespace echo {
namespace {

// Array length for a count read from the settings (a negative count gives none).
std::size_t lengthOf(std::int32_t count) { return static_cast<std::size_t>(std::max(count, 0)); }

// Lateral position of element i of an aperture of nbElements, centred on 0.
float elementX(std::int32_t i, std::int32_t nbElements, float pitch) {
  return (static_cast<float>(i) - static_cast<float>(nbElements - 1) * 0.5f) * pitch;
}

} // namespace

void setupAxes(Space& space, Probe& probe) {
  probe.linePositions.assign(lengthOf(probe.nbLines), 0.0f);
  probe.elementPositions.assign(lengthOf(probe.nbElements), ElementPosition{0.0f, 0.0f});
  space.xAxis.assign(lengthOf(space.nbX), 0.0f);
  space.zAxis.assign(lengthOf(space.nbZ), 0.0f);
  space.tAxis.assign(lengthOf(space.nbT), 0.0f);

  for (std::int32_t i = 0; i < probe.nbElements; ++i) {
    probe.elementPositions[static_cast<std::size_t>(i)].x =
        elementX(i, probe.nbElements, probe.pitch);
  }

  // Integer division: an even number of lines lies one pitch further right than left.
  const std::int32_t centreLine = (probe.nbLines - 1) / 2;
  for (std::int32_t i = 0; i < probe.nbLines; ++i) {
    probe.linePositions[static_cast<std::size_t>(i)] =
        static_cast<float>(i - centreLine) * probe.pitch;
  }
  // A curved-array line is synthesized in the frame where the medium is turned
  // by the line's angle: its radius then lies at x = R sin(angle), which is the
  // origin the scatterers must be taken from, not the linear array's position.
  if (probe.sectorialScan && probe.sectorialLineX.size() >= probe.linePositions.size()) {
    std::copy_n(probe.sectorialLineX.begin(), probe.linePositions.size(),
                probe.linePositions.begin());
  }

  // The x axis spans the active aperture, from the first to the last active element.
  const float xLast = elementX(probe.nbActiveElements - 1, probe.nbElements, probe.pitch);
  const float xIntervals = static_cast<float>(space.nbX - 1);
  for (std::int32_t i = 0; i < space.nbX; ++i) {
    space.xAxis[static_cast<std::size_t>(i)] =
        (static_cast<float>(2 * i) / xIntervals - 1.0f) * xLast;
  }

  const float dz = (space.zMax - space.zMin) / static_cast<float>(space.nbZ - 1);
  for (std::int32_t i = 0; i < space.nbZ; ++i) {
    space.zAxis[static_cast<std::size_t>(i)] = dz * static_cast<float>(i) + space.zMin;
  }

  // The field window starts four periods of the centre frequency before time 0.
  const float t0 = static_cast<float>(4.0 / static_cast<double>(probe.centralFrequency));
  for (std::int32_t i = 0; i < space.nbT; ++i) {
    space.tAxis[static_cast<std::size_t>(i)] = static_cast<float>(i) / probe.samplingFrequency - t0;
  }

  // RF length: the field window plus the longest two-way path across the grid.
  const float xEnd = space.xAxis.empty() ? 0.0f : space.xAxis.back();
  const float depth = space.zAxis.empty() ? 0.0f : space.zAxis.back() - space.zAxis.front();
  const float lateral = xLast + xEnd;
  const float squared = lateral * lateral + depth * depth;
  const float longestPath = static_cast<float>(std::sqrt(static_cast<double>(squared)));
  const float pathSamples = 2.0f * longestPath / probe.soundSpeed * probe.samplingFrequency;
  space.nbSamples =
      space.nbT + 1 + static_cast<std::int32_t>(static_cast<double>(pathSamples) + 0.5);
}

} // namespace echo
