#pragma once

#include <vector>

#include "config/ErrorCode.h"
#include "psf/PointSpreadFunction.h"

namespace echo {

// Fills zone image i with the full 2-D convolution of zone map i with PSF i
// (depth rows x lateral columns each), computed by FFT in double precision.
// A zone image is stored depth row after depth row, its first row at the
// zone's previousZoneStart; its `height` field holds the lateral count of a
// row (the row stride the image assembly reads) and its `width` field the
// number of depth rows. The zone fields of the images are kept. Zones without
// a PSF get an empty image. Returns 0, or 100 when the FFT arrays or plans
// cannot be had.
ErrorCode convolveZones(const std::vector<PointSpreadFunction>& zoneMaps,
                        const std::vector<PointSpreadFunction>& psfs,
                        std::vector<PointSpreadFunction>& zoneImages);

} // namespace echo
