#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"
#include "rf/ElementResponse.h"

namespace echo {
namespace {

constexpr double kSoundSpeed = 1540.0;
constexpr double kSamplingFrequency = 40.0e6;
constexpr double kFourPi = 4.0 * 3.14159265358979323846;

ElementResponseModel modelFor(float height, float elementWidth, std::int32_t nbSamples) {
  Probe probe;
  probe.soundSpeed = static_cast<float>(kSoundSpeed);
  probe.samplingFrequency = static_cast<float>(kSamplingFrequency);
  probe.height = height;
  probe.elementWidth = elementWidth;
  Space space;
  space.zMin = 5.0e-3f;
  space.nbSamples = nbSamples;
  return makeElementResponseModel(probe, space, 0);
}

TEST(ElementResponse, ElevationSlicesRoundTheHeightToWidthRatio) {
  struct Case {
    float height, width;
    std::int32_t slices;
  };
  for (const Case c : {Case{5.0e-3f, 0.2e-3f, 26}, Case{0.5e-3f, 0.25e-3f, 3},
                       Case{0.0f, 0.2e-3f, 1}, Case{-1.0e-3f, 0.2e-3f, 0}}) {
    EXPECT_EQ(modelFor(c.height, c.width, 100).nbSubElements, c.slices) << c.height;
  }
}

// A far scatterer in front of a small element: every slice's trapezoid
// shrinks to one sample and the slices together return the far-field response
// S / (4 pi R) of the whole element, at the plane-wave transmit time plus the
// receive time counted from 2 zMin / c.
TEST(ElementResponse, SubElementsSumToTheFarFieldResponseOfTheElement) {
  const ElementResponseModel model = modelFor(0.5e-3f, 0.25e-3f, 800);
  std::vector<float> rows(1600, 0.0f);
  const double depth = 12.0e-3;
  addSubElementResponses(model, rows.data(), ElementPosition{0.0f, 0.0f}, 0.0f, 0.0f,
                         static_cast<float>(depth), 2.0f, 3.0f);
  const double fundamental = std::accumulate(rows.begin(), rows.begin() + 800, 0.0);
  const double harmonic = std::accumulate(rows.begin() + 800, rows.end(), 0.0);
  const double expected = 0.5e-3 * 0.25e-3 / (kFourPi * depth);
  EXPECT_NEAR(fundamental / (2.0 * expected), 1.0, 1e-3);
  EXPECT_NEAR(harmonic / fundamental, 1.5, 1e-5);
  const auto arrival = static_cast<std::size_t>(
      std::lround((2.0 * depth - 2.0 * 5.0e-3) / kSoundSpeed * kSamplingFrequency));
  EXPECT_GT(rows[arrival], 0.0f);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0.0f), 1598);
}

// Corner samples beyond the trace are clamped: the whole response of a far
// scatterer piles up on the last sample instead of leaving the row.
TEST(ElementResponse, LateSubElementResponseIsClampedToTheLastSample) {
  const ElementResponseModel model = modelFor(0.5e-3f, 0.25e-3f, 50);
  std::vector<float> rows(100, 0.0f);
  addSubElementResponses(model, rows.data(), ElementPosition{0.0f, 0.0f}, 0.0f, 0.0f, 30.0e-3f,
                         1.0f, 1.0f);
  EXPECT_GT(rows[49], 0.0f);
  EXPECT_GT(rows[99], 0.0f);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0.0f), 98);
}

// A point element receives one sample at the transmit delay plus the receive
// time; a sample outside the trace is dropped.
TEST(ElementResponse, PointElementPlacesOneSampleOrNone) {
  const ElementResponseModel model = modelFor(5.0e-3f, 0.2e-3f, 400);
  std::vector<float> rows(800, 0.0f);
  const double depth = 9.0e-3;
  const double transmitDelay = 1.0e-6;
  addPointElementResponse(model, rows.data(), 0.0f, 0.0f, static_cast<float>(depth), 1.0f, 0.5f,
                          static_cast<float>(transmitDelay));
  const double time = depth / kSoundSpeed + transmitDelay - 2.0 * 5.0e-3 / kSoundSpeed;
  const auto k = static_cast<std::size_t>(std::lround(time * kSamplingFrequency));
  const double spreading = 5.0e-3 * 0.2e-3 / (kFourPi * depth);
  EXPECT_NEAR(static_cast<double>(rows[k]), spreading, spreading * 1e-5);
  EXPECT_NEAR(static_cast<double>(rows[400 + k]), 0.5 * spreading, spreading * 1e-5);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), 0.0f), 798);

  std::vector<float> untouched(800, 0.0f);
  addPointElementResponse(model, untouched.data(), 0.0f, 0.0f, 30.0e-3f, 1.0f, 1.0f, 0.0f);
  addPointElementResponse(model, untouched.data(), 0.0f, 0.0f, 1.0e-3f, 1.0f, 1.0f, 0.0f);
  EXPECT_EQ(std::count(untouched.begin(), untouched.end(), 0.0f), 800);
}

} // namespace
} // namespace echo
