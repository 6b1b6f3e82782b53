/*
 * Lays out the overlapping depth zones of the PSF method and their blending weights. setupPsfZones
 * must run first: it writes each record's bounds and settings.zoneExtent, which computeZoneWeights
 * reads to size one weight row per zone.
 */
#include "psf/PsfZones.h"

#include <algorithm>

#include "config/MessageLog.h"

namespace echo {

std::int32_t setupPsfZones(std::vector<PointSpreadFunction>& records, PsfGridSettings& settings) {
  const std::int32_t length = settings.zoneLength;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto i = static_cast<std::int32_t>(k);
    PointSpreadFunction& zone = records[k];
    // With a zone length of 100, record 0 spans -100 to 199 and record 1 spans 0 to 299, so
    // neighbouring records share two zones.
    zone.previousZoneStart = (i - 1) * length;
    zone.zoneStart = i * length;
    zone.zoneEnd = (i + 1) * length - 1;
    zone.nextZoneEnd = (i + 2) * length - 1;
  }
  settings.zoneExtent = 3 * length - 1;
  return settings.zoneExtent;
}

std::vector<float> computeZoneWeights(const std::vector<PointSpreadFunction>& zones,
                                      const PsfGridSettings& settings, const MessageLog& log) {
  const std::int32_t extent = std::max(settings.zoneExtent, 0);
  std::vector<float> weights(zones.size() * static_cast<std::size_t>(extent), 0.0f);
  if (zones.empty() || extent == 0) {
    return weights;
  }
  // Sum of the zone weights of every depth sample the zones cover.
  const std::int32_t first = zones.front().previousZoneStart;
  const std::int32_t last = zones.back().nextZoneEnd;
  std::vector<float> sums(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0.0f);
  // Calls visit(zone, weight of sample j in the zone's row, j) for samples
  // previousZoneStart ... nextZoneEnd - 1 of every zone, within its row and
  // within the sums.
  const auto forEachWeight = [&](auto visit) {
    for (std::size_t i = 0; i < zones.size(); ++i) {
      const PointSpreadFunction& zone = zones[i];
      float* row = &weights[i * static_cast<std::size_t>(extent)];
      const std::int32_t covered = std::min(
          {extent, zone.nextZoneEnd - zone.previousZoneStart, last + 1 - zone.previousZoneStart});
      for (std::int32_t r = std::max(first - zone.previousZoneStart, 0); r < covered; ++r) {
        visit(zone, row[r], zone.previousZoneStart + r);
      }
    }
  };

  // Trapezoid: rising over the zone above, 1 on the zone, falling over the zone below.
  forEachWeight([&](const PointSpreadFunction& zone, float& weight, std::int32_t j) {
    // At sample 50 with a zone length of 100, zone 0 gives 1 and zone 1, rising over zone 0, gives
    // 0.5; the sum 1.5 turns them into 0.667 and 0.333.
    weight = 1.0f;
    if (j < zone.zoneStart) {
      weight = static_cast<float>(j - zone.previousZoneStart) /
               static_cast<float>(zone.zoneStart - zone.previousZoneStart);
    } else if (j > zone.zoneEnd) {
      // Falls from 1 - 1/L just past zoneEnd to 1/L at nextZoneEnd - 1, for a zone length L.
      weight = static_cast<float>(zone.zoneEnd - j) /
                   static_cast<float>(zone.nextZoneEnd - zone.zoneEnd) +
               1.0f;
    }
    sums[static_cast<std::size_t>(j - first)] += weight;
  });
  // A second pass, since a sum is whole only after every zone has added to it; the sum > 0 test
  // passes over samples like first, whose only weight is 0.
  forEachWeight([&](const PointSpreadFunction&, float& weight, std::int32_t j) {
    const float sum = sums[static_cast<std::size_t>(j - first)];
    if (sum > 0.0f) {
      weight /= sum;
    }
    if (j < 0 || j >= settings.nbDepthSamples) {
      weight = 0.0f;
    }
  });

  if (log.getLevel() > 2) {
    saveArray2d("Test.bin", weights, extent, static_cast<std::int32_t>(zones.size()));
  }
  return weights;
}

} // namespace echo
