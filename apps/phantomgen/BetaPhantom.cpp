#include <algorithm>
#include <cstdio>

#include "apps/phantomgen/PhantomFiles.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "medium/NonlinearParameterWriter.h"

namespace echo {
namespace {

// Depth rows of a map: the resolution of the simulator's default map.
constexpr std::int32_t kMapRows = 1000;

} // namespace

ErrorCode writeBetaPhantom(const PhantomRequest& request, const Probe& probe, const Space& space) {
  // echosim spreads the columns of a map file over max(lines, active
  // elements) pitches and its rows over 0 ... z maximum: one column a pitch.
  const std::int32_t columns = std::max(probe.nbLines, probe.nbActiveElements);
  const float width = static_cast<float>(columns) * probe.pitch;
  NonlinearParameter map;
  map.defineConstant(columns, kMapRows, width / static_cast<float>(columns), space.zMax);
  map.defineByKeyword(request.betaValue, request.betaShape);
  const ErrorCode code = saveNonlinearParameterFile(map, request.betaFile);
  if (code == kSuccess) {
    std::printf("%s beta map of value %g (background 3.5): %d x %d cells over x %.3f to %.3f mm "
                "and z 0 to %.3f mm, beta from %g to %g, written to %s\n",
                request.betaShape.c_str(), static_cast<double>(request.betaValue), columns,
                kMapRows, static_cast<double>(map.xAxis.front()) * 1000.0,
                static_cast<double>(map.xAxis.back()) * 1000.0,
                static_cast<double>(space.zMax) * 1000.0, static_cast<double>(map.minValue),
                static_cast<double>(map.maxValue), request.betaFile.c_str());
  }
  return code;
}

} // namespace echo
