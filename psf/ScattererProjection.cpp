/*
 * Turns the reflector set into one map per depth zone for convolution with that zone's PSF. Each
 * reflector is truncated onto one depth sample and one lateral column and added, scaled, to the
 * rows of every zone whose span holds that sample, so the zone weights share it between
 * neighbouring maps.
 */
#include "psf/ScattererProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/MessageLog.h"
#include "medium/Scatterers.h"
#include "psf/TruncatedIndex.h"

namespace echo {
namespace {

// Elevation weighting of a reflector at y for a beam of -6 dB width s: a
// Gaussian of spread s, which for a zero width keeps only the plane y = 0.
float elevationWeight(float y, float s) {
  // y = s gives exp(-0.5), about 0.61; at the 3 sx cut in projectScatterers the weight is about
  // 0.011.
  const float spread2 = s * s;
  if (spread2 == 0.0f) {
    return y == 0.0f ? 1.0f : 0.0f;
  }
  return static_cast<float>(std::exp(static_cast<double>(-0.5f * y * y / spread2)));
}

} // namespace

void projectScatterers(std::vector<PointSpreadFunction>& zoneMaps, const PsfGridSettings& settings,
                       const std::vector<PointSpreadFunction>& psfs, const Scatterers& scatterers,
                       const std::vector<float>& weights, const MessageLog& log) {
  const std::int32_t extent = std::max(settings.zoneExtent, 0);
  const std::int32_t columns = std::max(settings.nbLateralSamples, 0);
  for (PointSpreadFunction& map : zoneMaps) {
    allocatePsf(map, columns, extent);
  }
  // Zones with a PSF and a row of weights.
  const std::size_t nbZones = extent == 0
                                  ? 0
                                  : std::min({zoneMaps.size(), psfs.size(),
                                              weights.size() / static_cast<std::size_t>(extent)});
  if (nbZones > 0) {
    // One elevation cut-off, from the first PSF, serves all zones, while each zone's own sx shapes
    // the weight.
    const float elevationLimit = 3.0f * psfs[0].sx;
    const auto count =
        std::min({static_cast<std::size_t>(std::max(scatterers.count, 0)), scatterers.x.size(),
                  scatterers.y.size(), scatterers.z.size(), scatterers.amplitude.size()});
    for (std::size_t j = 0; j < count; ++j) {
      const float y = scatterers.y[j];
      const float z = scatterers.z[j];
      const float xs = settings.width * 0.5f + scatterers.x[j];
      const auto r = static_cast<float>(std::sqrt(static_cast<double>(z * z + y * y)));
      const float dr = r - settings.zMin;
      // Negated so that a NaN coordinate fails every comparison and the reflector is skipped.
      if (!(elevationLimit > std::fabs(y) && dr <= settings.depthSpan && dr >= 0.0f &&
            xs <= settings.width && xs >= 0.0f)) {
        continue;
      }
      std::int32_t sample = 0;
      std::int32_t column = 0;
      // Truncation toward zero: with 50000 samples per metre, dr = 3.01 mm gives sample 150.
      if (!truncateToInt32(settings.depthSamplesPerMetre * dr, sample) ||
          !truncateToInt32(settings.lateralDensity * xs, column) || column >= columns) {
        continue;
      }
      for (std::size_t i = 0; i < nbZones; ++i) {
        PointSpreadFunction& map = zoneMaps[i];
        // With a zone length of 100, sample 150 goes to row 250 of zone 0, row 150 of zone 1 and
        // row 50 of zone 2; zone 3 starts at 200 and is passed over.
        const std::int64_t row = std::int64_t{sample} - map.previousZoneStart;
        if (row < 0 || row >= extent) {
          continue;
        }
        const float weight =
            weights[i * static_cast<std::size_t>(extent) + static_cast<std::size_t>(row)];
        const float value = elevationWeight(y, psfs[i].sx) * scatterers.amplitude[j] * weight;
        // Adds, so reflectors on the same cell sum.
        map.data[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns) +
                 static_cast<std::size_t>(column)] += value;
      }
    }
  }

  if (log.getLevel() > 2) {
    for (std::size_t i = 0; i < zoneMaps.size(); ++i) {
      char name[64];
      std::snprintf(name, sizeof name, "posit_%d.bin", static_cast<int>(i));
      saveArray2d(name, zoneMaps[i].data, zoneMaps[i].width, zoneMaps[i].height);
    }
  }
}

} // namespace echo
