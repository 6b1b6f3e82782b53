#pragma once

#include <cstdint>
#include <vector>

#include "psf/PointSpreadFunction.h"
#include "psf/PsfGridSettings.h"

namespace echo {

class MessageLog;

// Gives record i (one per PSF) its depth zone of zoneLength samples, with the
// zone above and the zone below as its blends: previousZoneStart = (i-1) Z,
// zoneStart = i Z, zoneEnd = (i+1) Z - 1, nextZoneEnd = (i+2) Z - 1. Sets and
// returns settings.zoneExtent = 3 Z - 1, the depth rows of a zone map.
std::int32_t setupPsfZones(std::vector<PointSpreadFunction>& records, PsfGridSettings& settings);

// Blending weights of the zones: row i holds zoneExtent weights, entry r for
// depth sample previousZoneStart_i + r. Each zone weighs its samples with a
// trapezoid (rising over the zone above, 1 on its own zone, falling over the
// zone below); the weights of a sample are normalised to add up to 1 inside
// the image and are 0 before sample 0 and from nbDepthSamples on. Writes
// "Test.bin" when the log level is above 2.
std::vector<float> computeZoneWeights(const std::vector<PointSpreadFunction>& zones,
                                      const PsfGridSettings& settings, const MessageLog& log);

} // namespace echo
