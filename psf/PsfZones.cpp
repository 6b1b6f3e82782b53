#include "psf/PsfZones.h"

#include <algorithm>

#include "config/MessageLog.h"

namespace echo {

std::int32_t setupPsfZones(std::vector<PointSpreadFunction> &records, PsfGridSettings &settings) {
  const std::int32_t length = settings.zoneLength;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const auto i = static_cast<std::int32_t>(k);
    PointSpreadFunction &zone = records[k];
    zone.previousZoneStart = (i - 1) * length;
    zone.zoneStart = i * length;
    zone.zoneEnd = (i + 1) * length - 1;
    zone.nextZoneEnd = (i + 2) * length - 1;
  }
  settings.zoneExtent = 3 * length - 1;
  return settings.zoneExtent;
}

std::vector<float> computeZoneWeights(const std::vector<PointSpreadFunction> &zones,
                                      const PsfGridSettings &settings, const MessageLog &log) {
  const std::int32_t extent = std::max(settings.zoneExtent, 0);
  std::vector<float> weights(zones.size() * static_cast<std::size_t>(extent), 0.0f);
  if (zones.empty() || extent == 0) {
    return weights;
  }
  // Sum of the zone weights of every depth sample the zones cover.
  const std::int32_t first = zones.front().previousZoneStart;
  const std::int32_t last = zones.back().nextZoneEnd;
  std::vector<float> sums(static_cast<std::size_t>(std::max(last - first + 1, 0)), 0.0f);
  // Samples previousZoneStart ... nextZoneEnd - 1 of a zone, within its row
  // and within the sums.
  const auto coveredSamples = [&](const PointSpreadFunction &zone) {
    return std::min(
        {extent, zone.nextZoneEnd - zone.previousZoneStart, last + 1 - zone.previousZoneStart});
  };

  for (std::size_t i = 0; i < zones.size(); ++i) {
    const PointSpreadFunction &zone = zones[i];
    float *row = &weights[i * static_cast<std::size_t>(extent)];
    for (std::int32_t r = 0; r < coveredSamples(zone); ++r) {
      const std::int32_t j = zone.previousZoneStart + r;
      if (j < first) {
        continue;
      }
      float weight = 1.0f;
      if (j < zone.zoneStart) {
        weight = static_cast<float>(j - zone.previousZoneStart) /
                 static_cast<float>(zone.zoneStart - zone.previousZoneStart);
      } else if (j > zone.zoneEnd) {
        weight = static_cast<float>(zone.zoneEnd - j) /
                     static_cast<float>(zone.nextZoneEnd - zone.zoneEnd) +
                 1.0f;
      }
      row[r] = weight;
      sums[static_cast<std::size_t>(j - first)] += weight;
    }
  }

  for (std::size_t i = 0; i < zones.size(); ++i) {
    const PointSpreadFunction &zone = zones[i];
    float *row = &weights[i * static_cast<std::size_t>(extent)];
    for (std::int32_t r = 0; r < coveredSamples(zone); ++r) {
      const std::int32_t j = zone.previousZoneStart + r;
      if (j < first) {
        continue;
      }
      const float sum = sums[static_cast<std::size_t>(j - first)];
      if (sum > 0.0f) {
        row[r] /= sum;
      }
      if (j < 0 || j >= settings.nbDepthSamples) {
        row[r] = 0.0f;
      }
    }
  }

  if (log.getLevel() > 2) {
    saveArray2d("Test.bin", weights, extent, static_cast<std::int32_t>(zones.size()));
  }
  return weights;
}

} // namespace echo
