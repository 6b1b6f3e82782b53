#include <gtest/gtest.h>

#include <vector>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "psf/PsfGridSettings.h"
#include "psf/PsfZones.h"

namespace echo {
namespace {

// 50 MHz sampling at 1000 m/s: 100000 depth samples per metre (two-way), so
// that a depth span of 9.985 mm gives 1000 depth samples.
PsfGridSettings thousandSampleGrid() {
  Probe probe;
  probe.samplingFrequency = 50e6f;
  probe.soundSpeed = 1000.0f;
  probe.centralFrequency = 4e6f;
  Space space;
  space.zMin = 0.0f;
  space.zMax = 9.985e-3f;
  space.xMax = 10.025e-3f;
  return makePsfGridSettings(8, probe, space);
}

TEST(PsfGrid, SamplesTheDepthSpanTwoWayAndTheWidthEveryTenthOfAMillimetre) {
  const PsfGridSettings settings = thousandSampleGrid();
  EXPECT_EQ(settings.samplingFrequency, 50e6f);
  EXPECT_EQ(settings.lateralDensity, 10000.0f);
  EXPECT_EQ(settings.depthSamplesPerMetre, 100000.0f);
  EXPECT_NEAR(settings.width, 20.05e-3, 1e-9);
  EXPECT_NEAR(settings.depthSpan, 9.985e-3, 1e-9);
  EXPECT_EQ(settings.nbPsf, 8);
  EXPECT_EQ(settings.nbDepthSamples, 1000);  // trunc(998.5 + 2)
  EXPECT_EQ(settings.nbLateralSamples, 202); // trunc(200.5 + 2)
  EXPECT_EQ(settings.zoneLength, 126);       // trunc(1000 / 8 + 1)
  EXPECT_NEAR(settings.wavelength, 0.25e-3, 1e-10);
  EXPECT_EQ(checkPsfGrid(settings), kSuccess);
}

TEST(PsfGrid, RefusesGridsWithoutSamples) {
  PsfGridSettings settings = thousandSampleGrid();
  settings.nbLateralSamples = 1;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(checkPsfGrid(settings), kInvalidSettings);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("Invalid PSF grid"), std::string::npos);
}

TEST(PsfZones, EachZoneSpansThreeZoneLengthsAroundItsOwn) {
  PsfGridSettings settings = thousandSampleGrid();
  std::vector<PointSpreadFunction> zones(8);
  EXPECT_EQ(setupPsfZones(zones, settings), 377);
  EXPECT_EQ(settings.zoneExtent, 377);
  EXPECT_EQ(zones[0].previousZoneStart, -126);
  EXPECT_EQ(zones[0].zoneStart, 0);
  EXPECT_EQ(zones[0].zoneEnd, 125);
  EXPECT_EQ(zones[0].nextZoneEnd, 251); // weighted samples -126 ... 250
  EXPECT_EQ(zones[7].previousZoneStart, 756);
  EXPECT_EQ(zones[7].zoneStart, 882);
  EXPECT_EQ(zones[7].zoneEnd, 1007);
  EXPECT_EQ(zones[7].nextZoneEnd, 1133); // weighted samples 756 ... 1132
}

TEST(PsfZones, WeightsBlendNeighbouringZonesAndAddUpToOneInsideTheImage) {
  PsfGridSettings settings = thousandSampleGrid();
  std::vector<PointSpreadFunction> zones(8);
  const std::int32_t extent = setupPsfZones(zones, settings);
  MessageLog log;
  log.setLevel(0);
  const std::vector<float> weights = computeZoneWeights(zones, settings, log);
  ASSERT_EQ(weights.size(), 8u * static_cast<std::size_t>(extent));
  const auto weight = [&](std::size_t zone, std::int32_t sample) {
    return weights[zone * static_cast<std::size_t>(extent) +
                   static_cast<std::size_t>(sample - zones[zone].previousZoneStart)];
  };

  // Sum of the weights of every sample the zones cover.
  for (std::int32_t j = -126; j < 1133; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i < zones.size(); ++i) {
      if (j >= zones[i].previousZoneStart && j < zones[i].nextZoneEnd) {
        sum += double{weight(i, j)};
      }
    }
    ASSERT_NEAR(sum, j >= 0 && j < 1000 ? 1.0 : 0.0, 1e-6) << "sample " << j;
  }

  // The trapezoids, Z = 126: at the top of zone 1's own samples zone 0 falls
  // to 125/126, zone 1 is 1 and zone 2 starts rising at 0.
  EXPECT_NEAR(weight(0, 126), (125.0 / 126.0) / (1.0 + 125.0 / 126.0), 1e-6);
  EXPECT_NEAR(weight(1, 126), 1.0 / (1.0 + 125.0 / 126.0), 1e-6);
  EXPECT_EQ(weight(2, 126), 0.0f);
  // Half-way down zone 1: zone 0 falls to (125 - 189) / 126 + 1 = 62 / 126
  // and zone 2 rises to (189 - 126) / 126 = 63 / 126.
  EXPECT_NEAR(weight(1, 189), 1.0 / (62.0 / 126.0 + 1.0 + 63.0 / 126.0), 1e-6);
  // The first sample belongs to the first zone alone.
  EXPECT_NEAR(weight(0, 0), 1.0, 1e-7);
}

} // namespace
} // namespace echo
