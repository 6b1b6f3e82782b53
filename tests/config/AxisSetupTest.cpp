#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "config/AxisSetup.h"
#include "config/Probe.h"
#include "config/Space.h"

namespace echo {
namespace {

constexpr float kPitch = 0.25e-3f;

struct ScanSetup {
  Probe probe;
  Space space;
};

// Four elements, a 5 x 3 x 4 grid from 1 mm to 3 mm deep, 2 MHz sampled at 16 MHz.
ScanSetup smallSetup(std::int32_t nbLines) {
  ScanSetup s;
  s.probe.pitch = kPitch;
  s.probe.nbElements = 4;
  s.probe.nbActiveElements = 4;
  s.probe.nbLines = nbLines;
  s.probe.centralFrequency = 2e6f;
  s.probe.samplingFrequency = 16e6f;
  s.probe.soundSpeed = 1500.0f;
  s.space.nbX = 5;
  s.space.nbY = 1;
  s.space.nbZ = 3;
  s.space.nbT = 4;
  s.space.zMin = 1e-3f;
  s.space.zMax = 3e-3f;
  return s;
}

void expectPitches(const std::vector<float>& actual, const std::vector<float>& pitches) {
  ASSERT_EQ(actual.size(), pitches.size());
  for (std::size_t i = 0; i < pitches.size(); ++i) {
    EXPECT_FLOAT_EQ(actual[i], pitches[i] * kPitch) << "entry " << i;
  }
}

TEST(SetupAxes, ElementsLinesAndGridAxes) {
  ScanSetup s = smallSetup(4);
  setupAxes(s.space, s.probe);

  // The aperture is centred on 0; the x axis spans it from the first to the last element.
  ASSERT_EQ(s.probe.elementPositions.size(), 4u);
  const float elements[] = {-1.5f, -0.5f, 0.5f, 1.5f};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(s.probe.elementPositions[i].x, elements[i] * kPitch);
    EXPECT_EQ(s.probe.elementPositions[i].y, 0.0f);
  }
  expectPitches(s.probe.linePositions, {-1.0f, 0.0f, 1.0f, 2.0f});
  expectPitches(s.space.xAxis, {-1.5f, -0.75f, 0.0f, 0.75f, 1.5f});

  ASSERT_EQ(s.space.zAxis.size(), 3u);
  EXPECT_FLOAT_EQ(s.space.zAxis[0], 1e-3f);
  EXPECT_FLOAT_EQ(s.space.zAxis[1], 2e-3f);
  EXPECT_FLOAT_EQ(s.space.zAxis[2], 3e-3f);

  // Four periods of 2 MHz before time 0, one sample of 16 MHz apart.
  ASSERT_EQ(s.space.tAxis.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(s.space.tAxis[i], -2e-6 + static_cast<double>(i) / 16e6, 1e-13);
  }

  // The field window plus the two-way path across the diagonal of the region:
  // from one edge of the aperture to the other (3 pitches) and 2 mm deep.
  const double diagonal = std::hypot(3.0 * 0.25e-3, 2e-3);
  const int pathSamples = static_cast<int>(std::floor(2.0 * diagonal / 1500.0 * 16e6 + 0.5));
  EXPECT_EQ(pathSamples, 46);
  EXPECT_EQ(s.space.nbSamples, 4 + 1 + pathSamples);
}

TEST(SetupAxes, LinePositionsForOddAndSingleLineScans) {
  ScanSetup one = smallSetup(1);
  setupAxes(one.space, one.probe);
  expectPitches(one.probe.linePositions, {0.0f});

  ScanSetup three = smallSetup(3);
  setupAxes(three.space, three.probe);
  expectPitches(three.probe.linePositions, {-1.0f, 0.0f, 1.0f});
}

TEST(SetupAxes, EveryCallStartsFreshArrays) {
  ScanSetup s = smallSetup(4);
  setupAxes(s.space, s.probe);
  s.space.nbX = 3;
  s.space.nbZ = 2;
  s.space.nbT = 1;
  s.probe.nbLines = 2;
  setupAxes(s.space, s.probe);
  expectPitches(s.space.xAxis, {-1.5f, 0.0f, 1.5f});
  expectPitches(s.probe.linePositions, {0.0f, 1.0f});
  EXPECT_EQ(s.space.zAxis.size(), 2u);
  EXPECT_EQ(s.space.tAxis.size(), 1u);
}

} // namespace
} // namespace echo
