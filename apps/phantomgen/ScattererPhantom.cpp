#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/phantomgen/PhantomFiles.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "probe/TransmitPulse.h"

namespace echo {
namespace {

// Count of the line layouts: the density rounded half up, as the generators round it.
std::int32_t lineCount(float density) {
  return static_cast<std::int32_t>(std::trunc(static_cast<double>(density) + 0.5));
}

// The depth range handed to a line layout, whose first and last reflectors
// sit on its ends: shrunk by half a cell at each end, the n reflectors sit at
// the centres of n equal cells of the imaged depth.
Space cellCentredDepths(const Space& space, std::int32_t n) {
  Space inset = space;
  if (n >= 2) {
    const float halfCell = (space.zMax - space.zMin) / static_cast<float>(2 * n);
    inset.zMin = space.zMin + halfCell;
    inset.zMax = space.zMax - halfCell;
  }
  return inset;
}

ErrorCode build(const PhantomRequest& request, Probe& probe, const Space& space, Scatterers& set) {
  const std::string& type = request.phantomType;
  if (type == "Axial") {
    return set.makeAxialLine(lineCount(request.density), space.zMin, space.zMax);
  }
  const ErrorCode pulse = setupApodizationAndPulse(probe, false);
  if (pulse != kSuccess) {
    return pulse;
  }
  const bool lineLayout = type == "Diagonal" || type == "Vertical" || type == "Grid";
  set.configure(request.density, type,
                lineLayout ? cellCentredDepths(space, lineCount(request.density)) : space, probe);
  const ErrorCode generated = set.generate();
  if (generated == kUnknownPhantom) {
    std::printf("The library has no phantom of type %s\n", type.c_str());
  }
  return generated;
}

// A drawn depth u (zMax - zMin) + zMin is zMin exactly for u = 0, and may
// round one step past zMax for u = 1: both are moved just inside.
void keepDrawnDepthsInside(Scatterers& set, const Space& space) {
  const float justBelowTop = std::nextafter(space.zMin, space.zMax);
  const float justPastBottom = std::nextafter(space.zMax, space.zMax + 1.0f);
  for (float& z : set.z) {
    if (z == space.zMin) {
      z = justBelowTop;
    } else if (z > space.zMax && z <= justPastBottom) {
      z = space.zMax;
    }
  }
}

// The reflectors that the simulator will silence: beyond the elevation slab,
// at or above z minimum, or below z maximum.
std::int32_t countOutside(const Scatterers& set, const Space& space) {
  std::int32_t outside = 0;
  for (std::size_t i = 0; i < set.z.size(); ++i) {
    const bool inside =
        std::fabs(set.y[i]) <= space.yMax && set.z[i] > space.zMin && set.z[i] <= space.zMax;
    outside += inside ? 0 : 1;
  }
  return outside;
}

} // namespace

ErrorCode writeScattererPhantom(const PhantomRequest& request, Probe& probe, const Space& space) {
  Scatterers set;
  std::srand(request.seed); // after the constructor, which seeds with the time
  ErrorCode code = build(request, probe, space, set);
  if (code != kSuccess) {
    return code;
  }
  keepDrawnDepthsInside(set, space);
  if (set.count == 0) {
    std::printf("Warning: the phantom holds no reflector: the density %g fills the imaged box "
                "(x, y maximum and the depths of settings lines 28-31) with none\n",
                static_cast<double>(request.density));
  }
  if (const std::int32_t outside = countOutside(set, space)) {
    std::printf("Warning: %d of the %d reflectors lie outside the imaged region (depth above "
                "%.3f mm or below %.3f mm, or |y| above %.3f mm): echosim will silence them\n",
                outside, set.count, static_cast<double>(space.zMin) * 1000.0,
                static_cast<double>(space.zMax) * 1000.0, static_cast<double>(space.yMax) * 1000.0);
  }
  code = set.saveFile(request.scatterersFile);
  if (code == kSuccess) {
    std::printf("%d reflectors of a %s phantom (seed %u) written to %s\n", set.count,
                request.phantomType.c_str(), request.seed, request.scatterersFile.c_str());
  }
  return code;
}

} // namespace echo
