#include "rf/ScattererSelection.h"

#include <cmath>
#include <cstddef>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "rf/LineSynthesis.h"
#include "rf/RoundedMath.h"

namespace echo {

namespace {

// With the set sorted by x, the window is the run with
// xAxis[0] <= x - lineOrigin < xAxis[nbX - 1]: the span between the outermost
// active element centres.
void findLateralWindow(Scatterers& scatterers, const Space& space, float lineOrigin) {
  const float left = space.xAxis[0];
  const float right = space.xAxis[static_cast<std::size_t>(space.nbX - 1)];
  std::int32_t first = 0;
  std::int32_t last = -1;
  for (std::int32_t s = 0; s < scatterers.count; ++s) {
    const float x = scatterers.x[static_cast<std::size_t>(s)] - lineOrigin;
    if (left > x) {
      first = s + 1;
    }
    if (right > x) {
      last = s;
    }
  }
  scatterers.windowFirst = first;
  scatterers.windowLast = last;
  scatterers.windowCount = last < first ? 0 : last - first + 1;
}

// Scatterers closer to the steered line through the origin than half the
// active aperture.
std::int32_t selectNearSteeredLine(Scatterers& scatterers, const Probe& probe, float theta) {
  const float cosTheta = cosRounded(theta);
  const float sinTheta = sinRounded(theta);
  const float halfAperture = static_cast<float>(probe.nbActiveElements) * probe.pitch * 0.5f;
  std::int32_t taken = 0;
  for (std::int32_t s = 0; s < scatterers.count; ++s) {
    const auto i = static_cast<std::size_t>(s);
    if (std::fabs(scatterers.x[i] * cosTheta - scatterers.z[i] * sinTheta) < halfAperture) {
      scatterers.selection[static_cast<std::size_t>(taken++)] = s;
    }
  }
  return taken;
}

} // namespace

void selectScatterers(const LineSynthesis& input, std::int32_t line, float theta) {
  Scatterers& scatterers = input.scatterers;
  const Probe& probe = input.probe;
  const std::int32_t total = scatterers.count;
  findLateralWindow(scatterers, input.space, probe.linePositions[static_cast<std::size_t>(line)]);

  // The count field becomes the number of selected scatterers; first and last
  // keep the lateral window in every case.
  if (probe.transmitFocusZ < 0.0f) {
    // A diverging wave insonifies the whole medium; the selection stays 0 .. N-1.
    scatterers.windowCount = total;
    input.log.sayf(2, "Points taken: %d/%d reflectors used\n", total, total);
  } else if (probe.phasedArrayScan) {
    scatterers.windowCount = selectNearSteeredLine(scatterers, probe, theta);
    input.log.sayf(2, "Points taken: %d/%d reflectors used\n", scatterers.windowCount, total);
  } else {
    for (std::int32_t k = 0; k < scatterers.windowCount; ++k) {
      scatterers.selection[static_cast<std::size_t>(k)] = scatterers.windowFirst + k;
    }
    input.log.sayf(2, "Points taken: %d et %d (%d/%d reflectors used)\n", scatterers.windowFirst,
                   scatterers.windowLast, scatterers.windowCount, total);
  }
}

} // namespace echo
