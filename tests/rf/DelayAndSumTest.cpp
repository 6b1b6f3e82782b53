#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "rf/RfScene.h"

namespace echo {
namespace {

using testing::RfScene;

constexpr std::int32_t kFieldSamples = 8;

// Three elements (the middle one at the line origin) keeping their traces, and
// a stored field whose waveform is 1, 2, ..., 8 in every cell.
RfScene delayAndSumScene() {
  RfScene scene(3);
  scene.options.reconstructionDas = true;
  scene.options.savePrebeamformed = true;
  scene.probe.nbRfChannels = 3;
  scene.space.nbT = kFieldSamples;
  scene.field.nbT = kFieldSamples;
  const std::size_t cells =
      static_cast<std::size_t>(scene.field.nbX * scene.field.nbY * scene.field.nbFieldPlanes);
  for (std::int32_t l = 0; l < kFieldSamples; ++l) {
    scene.field.fullField.insert(scene.field.fullField.end(), cells, static_cast<float>(l + 1));
  }
  return scene;
}

// On the axis, index l of the plane at depth z holds the field
// l + round(z / c fs) - sourceStartIndex samples after the emission starts;
// the echo reaches the element at the line origin z / c later, and sample 0
// of the trace is at 2 zMin / c. Samples that would fall before it are not
// recorded; the amplitude is shared among the three elements.
TEST(DelayAndSum, OnAxisScattererPlacesTheWaveformAtItsRoundTrip) {
  const double depth = 9.0e-3;
  const double perMetre = RfScene::kSamplingFrequency / RfScene::kSoundSpeed;
  const auto arrival = static_cast<std::int32_t>(
      std::lround(std::floor(depth * perMetre + 0.5) + (depth - 2.0 * RfScene::kZMin) * perMetre));
  ASSERT_EQ(arrival, 208); // 234 samples to the plane, 4 mm back short of 10 mm
  for (const std::int32_t sourceStart : {0, 10, arrival + 5}) {
    RfScene scene = delayAndSumScene();
    scene.probe.sourceStartIndex = sourceStart;
    scene.setScatterers({{0.0f, 0.0f, static_cast<float>(depth), 1.5f}});
    ASSERT_EQ(scene.run(0), kSuccess);
    const float* centre = scene.outputTrace(1);
    const std::int32_t start = arrival - sourceStart;
    for (std::int32_t k = 0; k < static_cast<std::int32_t>(scene.samples()); ++k) {
      const bool inside = k >= start && k < start + kFieldSamples;
      const float expected = inside ? 0.5f * static_cast<float>(k - start + 1) : 0.0f;
      ASSERT_EQ(centre[k], expected) << "sample " << k << " source start " << sourceStart;
    }
  }
}

// The waveform of a scatterer whose echo would run past the trace is dropped
// whole: the on-axis echo of 9 mm needs 208 + 8 samples.
TEST(DelayAndSum, WaveformThatDoesNotFitIsDropped) {
  for (const std::int32_t n : {215, 216}) {
    RfScene scene = delayAndSumScene();
    scene.space.nbSamples = n;
    scene.setScatterers({{0.0f, 0.0f, 9.0e-3f, 1.0f}});
    ASSERT_EQ(scene.run(0), kSuccess);
    const float* centre = scene.outputTrace(1);
    const bool silent = std::all_of(centre, centre + n, [](float v) { return v == 0.0f; });
    EXPECT_EQ(silent, n == 215) << n;
  }
}

TEST(DelayAndSum, WithoutAStoredFieldReportsTheMissingField) {
  struct Case {
    const char* name;
    void (*spoil)(PressureField&);
  };
  const Case cases[] = {
      {"no 3D+t field", [](PressureField& f) { f.fullField.clear(); }},
      {"one stored plane",
       [](PressureField& f) {
         f.nbFieldPlanes = 1;
         f.fieldZ.resize(1);
       }},
      {"short time axis", [](PressureField& f) { f.fullField.resize(f.fullField.size() / 2); }},
  };
  for (const Case& c : cases) {
    RfScene scene = delayAndSumScene();
    scene.setScatterers({{0.0f, 0.0f, 9.0e-3f, 1.0f}});
    c.spoil(scene.field);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(scene.run(0), kMissingFullField) << c.name;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "No stored 3D+t pressure field for the delay-and-sum reconstruction\n")
        << c.name;
  }
}

} // namespace
} // namespace echo
