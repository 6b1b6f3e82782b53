#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"
#include "rf/ElementResponse.h"
#include "rf/RfScene.h"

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

// Far-field impulse response of a rectangular piston (width a along x, height
// b along y) seen from lateral offset X and elevation offset Y at distance R:
// the path difference over the face, (X x + Y y) / R, is the sum of two
// uniform spreads of widths a|X| / R and b|Y| / R, so the response is a
// trapezoid centred on R / c, lasting (a|X| + b|Y|) / (c R) and rising in
// min(a|X|, b|Y|) / (c R), of area a b / (4 pi R). An element 2 mm wide and
// 0.8 mm high is one slice; the transmit time of an unsteered line is z / c.
TEST(ElementResponse, SubElementTrapezoidIsTheFarFieldResponseOfARectangle) {
  constexpr double kWidth = 2.0e-3;
  constexpr double kHeight = 0.8e-3;
  constexpr std::int32_t kSamples = 1200;
  const ElementResponseModel model =
      modelFor(static_cast<float>(kHeight), static_cast<float>(kWidth), kSamples);
  ASSERT_EQ(model.nbSubElements, 1);
  struct Case {
    double x, y, z;
  };
  // Lateral spread longer, elevation spread longer, both equal (a triangle),
  // no elevation spread (a rectangle), negative offsets.
  for (const Case c : {Case{5e-3, 2e-3, 10e-3}, Case{1e-3, 4e-3, 10e-3}, Case{1.2e-3, -3e-3, 9e-3},
                       Case{-4e-3, 0.0, 12e-3}, Case{-3e-3, -5e-3, 8e-3}}) {
    std::vector<float> rows(2 * kSamples, 0.0f);
    addSubElementResponses(model, rows.data(), ElementPosition{0.0f, 0.0f}, static_cast<float>(c.x),
                           static_cast<float>(c.y), static_cast<float>(c.z), 1.0f, 0.5f);
    const double distance = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
    const double lateral = kWidth * std::fabs(c.x) / (kSoundSpeed * distance);
    const double elevation = kHeight * std::fabs(c.y) / (kSoundSpeed * distance);
    const double centre = ((c.z + distance) / kSoundSpeed - 2.0 * 5.0e-3 / kSoundSpeed);
    const double first = (centre - (lateral + elevation) / 2) * kSamplingFrequency;
    const double rise = std::min(lateral, elevation) * kSamplingFrequency;
    const double last = (centre + (lateral + elevation) / 2) * kSamplingFrequency;
    const double expected[] = {first, first + rise, last - rise, last};

    // Corners of the rendered trapezoid: the plateau holds the largest value;
    // the outer corners carry nothing and bound the ramps.
    const auto begin = rows.begin();
    const auto end = rows.begin() + kSamples;
    const float peak = *std::max_element(begin, end);
    const auto isPlateau = [peak](float v) { return v >= peak * (1.0f - 1e-6f); };
    const auto isSet = [](float v) { return v != 0.0f; };
    const auto plateauStart = std::find_if(begin, end, isPlateau) - begin;
    const auto plateauEnd = kSamples - 1 -
                            (std::find_if(rows.rbegin() + kSamples, rows.rend(), isPlateau) -
                             (rows.rbegin() + kSamples));
    const auto setStart = std::find_if(begin, end, isSet) - begin;
    const auto setEnd =
        kSamples - 1 -
        (std::find_if(rows.rbegin() + kSamples, rows.rend(), isSet) - (rows.rbegin() + kSamples));
    const double measured[] = {
        static_cast<double>(setStart < plateauStart ? setStart - 1 : plateauStart),
        static_cast<double>(plateauStart), static_cast<double>(plateauEnd),
        static_cast<double>(setEnd > plateauEnd ? setEnd + 1 : plateauEnd)};
    for (std::size_t q = 0; q < 4; ++q) {
      EXPECT_NEAR(measured[q], expected[q], 1.0)
          << "corner " << q + 1 << ", X = " << c.x << ", Y = " << c.y << ", z = " << c.z;
    }
    const double area = std::accumulate(begin, end, 0.0);
    const double harmonic = std::accumulate(end, rows.end(), 0.0);
    EXPECT_NEAR(area / (kWidth * kHeight / (kFourPi * distance)), 1.0, 0.01)
        << "X = " << c.x << ", Y = " << c.y << ", z = " << c.z;
    EXPECT_NEAR(harmonic / area, 0.5, 1e-6);
  }
}

// A symmetric element answers alike to scatterers mirrored in elevation: the
// channel traces of the rf scene (three slices per element) for +y and -y.
TEST(ElementResponse, MirroredElevationGivesTheSameChannelTraces) {
  const auto channelTraces = [](float x, float y, float z) {
    testing::RfScene scene;
    scene.options.savePrebeamformed = true;
    scene.probe.nbRfChannels = scene.probe.nbElements;
    scene.setUniformField(1.0f, 0.0f, 5);
    scene.setScatterers({{x, y, z, 1.0f}});
    EXPECT_EQ(scene.run(0), kSuccess);
    return scene.output;
  };
  for (const float z : {6.0e-3f, 9.5e-3f, 13.0e-3f}) {
    for (const float y : {0.05e-3f, 0.12e-3f, 0.3e-3f, 0.55e-3f}) {
      for (const float x : {0.45e-3f, 1.2e-3f}) {
        const std::vector<float> above = channelTraces(x, y, z);
        const std::vector<float> below = channelTraces(x, -y, z);
        float largest = 0.0f;
        float difference = 0.0f;
        for (std::size_t k = 0; k < above.size(); ++k) {
          largest = std::max(largest, std::fabs(above[k]));
          difference = std::max(difference, std::fabs(above[k] - below[k]));
        }
        ASSERT_GT(largest, 0.0f);
        EXPECT_LE(difference, 1e-5f * largest) << "x = " << x << ", y = " << y << ", z = " << z;
      }
    }
  }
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
