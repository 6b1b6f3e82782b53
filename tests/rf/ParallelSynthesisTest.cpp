#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "rf/RfScene.h"
#include "support/ScopedEnvironment.h"

namespace echo {
namespace {

using testing::PointScatterer;
using testing::RfScene;
using testing::ScopedEnvironment;

// 10,000 scatterers (several blocks of the integration loop) under the line,
// with a harmonic part, sorted by x.
void fillSpeckle(RfScene& scene) {
  std::mt19937 generator(11);
  std::uniform_real_distribution<float> lateral(-2.0e-3f, 2.0e-3f);
  std::uniform_real_distribution<float> elevation(-0.1e-3f, 0.1e-3f);
  std::uniform_real_distribution<float> depth(5.5e-3f, 14.5e-3f);
  std::normal_distribution<float> amplitude(0.0f, 1.0f);
  std::vector<PointScatterer> points(10000);
  for (PointScatterer& p : points) {
    p = {lateral(generator), elevation(generator), depth(generator), amplitude(generator)};
  }
  std::sort(points.begin(), points.end(),
            [](const PointScatterer& a, const PointScatterer& b) { return a.x < b.x; });
  scene.setScatterers(points);
  scene.setPulse(1.0f, 0.5f);
  scene.setUniformField(1.0e5f, 2.0e4f);
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The element traces and the beamformed line are the same, bit for bit, on
// one thread and on several, for the focused (sub-element) and the diverging
// (point element) models; thread counts that do not divide the 16 elements
// included.
TEST(ParallelRfSynthesis, SameTracesWhateverTheThreadCount) {
  for (const bool diverging : {false, true}) {
    RfScene scene;
    fillSpeckle(scene);
    if (diverging) {
      scene.probe.transmitFocusZ = -0.01f;
    }
    scene.options.nbThreads = 1;
    ASSERT_EQ(scene.run(0), kSuccess);
    const std::vector<float> channels = scene.channels;
    const std::vector<float> output = scene.output;
    ASSERT_TRUE(std::any_of(output.begin(), output.end(), [](float v) { return v != 0.0f; }));
    for (const std::int32_t threads : {2, 3, 5}) {
      scene.options.nbThreads = threads;
      // Standard error is no terminal here: no progress line.
      ::testing::internal::CaptureStderr();
      ASSERT_EQ(scene.run(0), kSuccess);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
      EXPECT_TRUE(sameBits(scene.channels, channels)) << threads << " threads";
      EXPECT_TRUE(sameBits(scene.output, output)) << threads << " threads";
    }
  }
}

// Without a count in the options ECHOSIM_THREADS decides; a value that is no
// thread count refuses the line with a message naming the variable.
TEST(ParallelRfSynthesis, TakesTheThreadCountFromTheEnvironment) {
  RfScene scene;
  fillSpeckle(scene);
  scene.options.nbThreads = 1;
  ASSERT_EQ(scene.run(0), kSuccess);
  const std::vector<float> output = scene.output;
  scene.options.nbThreads = 0;
  {
    ScopedEnvironment variable("ECHOSIM_THREADS", "2");
    ASSERT_EQ(scene.run(0), kSuccess);
    EXPECT_TRUE(sameBits(scene.output, output));
  }
  ScopedEnvironment variable("ECHOSIM_THREADS", "many");
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(scene.run(0), kInvalidSettings);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("ECHOSIM_THREADS"), std::string::npos);
}

} // namespace
} // namespace echo
