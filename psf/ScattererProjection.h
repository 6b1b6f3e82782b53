#pragma once

#include <vector>

#include "psf/PointSpreadFunction.h"
#include "psf/PsfGridSettings.h"

namespace echo {

struct Scatterers;
class MessageLog;

// Sizes every zone map to nbLateralSamples columns x zoneExtent depth rows
// and adds each reflector of the set into the maps of the zones that cover
// its depth sample, weighted by its amplitude, the zone weight of that sample
// and a Gaussian elevation weighting of spread sx of the zone's PSF. Depths
// are taken in the elevation plane (sqrt(y^2 + z^2)) from zMin; reflectors
// beyond 3 sx of the first PSF in elevation, outside the depth span or
// outside +-xMax are left out. Zone map i needs psfs[i] and row i of the
// weights (computeZoneWeights); maps without them stay empty. Writes
// "posit_%d.bin" per map when the log level is above 2.
void projectScatterers(std::vector<PointSpreadFunction>& zoneMaps, const PsfGridSettings& settings,
                       const std::vector<PointSpreadFunction>& psfs, const Scatterers& scatterers,
                       const std::vector<float>& weights, const MessageLog& log);

} // namespace echo
