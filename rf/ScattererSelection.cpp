#include "rf/ScattererSelection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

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

// Selected scatterers that return an echo: within the imaged depths and not
// silenced by the import (zero amplitude).
bool anySelectedAudible(const Scatterers& scatterers, const Space& space) {
  for (std::int32_t k = 0; k < scatterers.windowCount; ++k) {
    const auto s = static_cast<std::size_t>(scatterers.selection[static_cast<std::size_t>(k)]);
    if (scatterers.amplitude[s] != 0.0f && scatterers.z[s] >= space.zMin &&
        scatterers.z[s] <= space.zMax) {
      return true;
    }
  }
  return false;
}

// A non-empty set of which nothing lies under the line gives a silent line,
// most often from positions written in millimetres: say so, with the extents.
void reportEmptyLine(const Scatterers& scatterers, const Space& space, float lineOrigin,
                     std::int32_t line) {
  // A curved-array line works on the set turned into its frame, where silenced
  // reflectors are parked aside: the extent the user gave is the unturned one.
  const std::vector<float>& x =
      scatterers.unrotatedX.empty() ? scatterers.x : scatterers.unrotatedX;
  const std::size_t count = std::min(static_cast<std::size_t>(scatterers.count), x.size());
  const auto [low, high] = std::minmax_element(x.begin(), x.begin() + count);
  const double mm = 1000.0;
  const float left = lineOrigin + space.xAxis[0];
  const float right = lineOrigin + space.xAxis[static_cast<std::size_t>(space.nbX - 1)];
  std::printf("No scatterer under line %d: the %d scatterers lie at x %g to %g mm, the line sees "
              "x %g to %g mm and z %g to %g mm (scatterer positions are in metres)\n",
              line + 1, scatterers.count, static_cast<double>(*low) * mm,
              static_cast<double>(*high) * mm, static_cast<double>(left) * mm,
              static_cast<double>(right) * mm, static_cast<double>(space.zMin) * mm,
              static_cast<double>(space.zMax) * mm);
}

} // namespace

void selectScatterers(const LineSynthesis& input, std::int32_t line, float theta) {
  Scatterers& scatterers = input.scatterers;
  const Probe& probe = input.probe;
  const std::int32_t total = scatterers.count;
  const float lineOrigin = probe.linePositions[static_cast<std::size_t>(line)];
  findLateralWindow(scatterers, input.space, lineOrigin);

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
  if (total > 0 && !anySelectedAudible(scatterers, input.space)) {
    reportEmptyLine(scatterers, input.space, lineOrigin, line);
  }
}

} // namespace echo
