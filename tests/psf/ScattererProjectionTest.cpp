/*
 * Checks that projectScatterers places one reflector of amplitude 2 into the per-zone maps at the
 * grid column and depth sample it falls on, scaled by its elevation weight, and adds nothing for
 * reflectors above zMin, past the depth span, beyond ±xMax or three PSF widths off in elevation.
 * Each case rebuilds a two-zone grid at 0.1 mm, sets up the zone bounds and blending weights,
 * projects, and then sums every cell of every map. Because the zone weights add up to one inside
 * the image, that sum must equal the weighted amplitude.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "config/MessageLog.h"
#include "medium/Scatterers.h"
#include "psf/PsfTestFixtures.h"
#include "psf/PsfZones.h"
#include "psf/ScattererProjection.h"

namespace echo {
namespace {

// One case: the position is given as x, elevation y and distance r in the elevation plane. The
// expected column, absolute sample and elevation weight are checked only when kept is true.
struct Reflector {
  const char* name;
  float x, y, r; // r: depth in the elevation plane, sqrt(y^2 + z^2)
  bool kept;
  std::int32_t column, sample; // where a kept reflector lands
  double elevationWeight;
};

TEST(ScattererProjection, PlacesReflectorsOnTheGridAndLeavesOutThoseOutsideTheImagedSlab) {
  // A reflector at y = 2 kSx is expected to keep exp(-2) of its amplitude, while one at y = 3 kSx
  // is expected to be dropped.
  constexpr float kSx = 1e-3f; // -6 dB width of both PSFs
  // Expected cells count 0.1 mm steps from -xMax and from zMin using r, not z. For example, 15.05
  // mm - 10 mm = 5.05 mm gives 50.5 and sample 50, and 0.025 mm + 5 mm gives 50.25 and column 50.
  const Reflector reflectors[] = {
      {"on the axis", 0.025e-3f, 0.0f, 15.05e-3f, true, 50, 50, 1.0},
      {"at -xMax", -5e-3f, 0.0f, 12.05e-3f, true, 0, 20, 1.0},
      {"two widths off in elevation", 1.025e-3f, 2e-3f, 13.05e-3f, true, 60, 30, std::exp(-2.0)},
      {"three widths off in elevation", 0.0f, 3.0f * kSx, 15e-3f, false, 0, 0, 0},
      {"above zMin", 0.0f, 0.0f, 9.9e-3f, false, 0, 0, 0},
      {"beyond the depth span", 0.0f, 0.0f, 20.1e-3f, false, 0, 0, 0},
      {"beyond +xMax", 5.1e-3f, 0.0f, 15e-3f, false, 0, 0, 0},
      {"beyond -xMax", -5.1e-3f, 0.0f, 15e-3f, false, 0, 0, 0},
  };
  for (const Reflector& reflector : reflectors) {
    SCOPED_TRACE(reflector.name);
    // Two zones of 52 samples over 10 mm of width.
    PsfGridSettings settings = psftest::tenthMillimetreGrid(10e-3f, 2, 52);
    std::vector<PointSpreadFunction> maps(2);
    setupPsfZones(maps, settings);
    std::vector<PointSpreadFunction> psfs(2);
    psfs[0].sx = kSx;
    psfs[1].sx = kSx;
    MessageLog log;
    log.setLevel(0);
    const std::vector<float> weights = computeZoneWeights(maps, settings, log);

    Scatterers scatterers;
    scatterers.count = 1;
    scatterers.x = {reflector.x};
    scatterers.y = {reflector.y};
    // z is chosen so that sqrt(y² + z²) gives back r exactly, in double precision.
    scatterers.z = {static_cast<float>(std::sqrt(double{reflector.r} * double{reflector.r} -
                                                 double{reflector.y} * double{reflector.y}))};
    scatterers.amplitude = {2.0f};
    projectScatterers(maps, settings, psfs, scatterers, weights, log);

    // The zones' shares of a kept reflector add up to its weighted amplitude,
    // all at its own sample and column.
    double total = 0.0;
    for (const PointSpreadFunction& map : maps) {
      ASSERT_EQ(map.width, 102);
      // Each map covers three zone lengths less one sample: 3 × 52 - 1 = 155 rows.
      ASSERT_EQ(map.height, 155);
      for (std::int32_t row = 0; row < map.height; ++row) {
        for (std::int32_t column = 0; column < map.width; ++column) {
          const float value = map.data[static_cast<std::size_t>(row * map.width + column)];
          if (value != 0.0f) {
            EXPECT_EQ(column, reflector.column);
            // Rows start at the zone's previousZoneStart, so adding it gives the absolute depth
            // sample.
            EXPECT_EQ(row + map.previousZoneStart, reflector.sample);
          }
          total += double{value};
        }
      }
    }
    EXPECT_NEAR(total, reflector.kept ? 2.0 * reflector.elevationWeight : 0.0, 1e-6);
  }
}

} // namespace
} // namespace echo
