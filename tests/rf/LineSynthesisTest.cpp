/*
 * Runs full RF line synthesis on the RfScene fixture and checks its physics and bookkeeping. The
 * physics covered is echo timing, lateral placement and receive-path attenuation against a power
 * law. The bookkeeping covered is scatterer selection for linear, diverging and phased-array
 * transmits, silent and off-field scatterers, and refusal of inconsistent settings. After each
 * run, tests read scene.channels, scene.output and the window fields left on scene.scatterers.
 * capturedRun also captures the console report so that the selection summary can be matched.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "rf/RfScene.h"
#include "rf/ScattererIntegration.h"

namespace echo {
namespace {

using testing::PointScatterer;
using testing::RfScene;

// Log level 2 makes the run print its selection summary and the convolution step line. The status
// goes out through the reference because the return value carries the captured stdout.
std::string capturedRun(RfScene& scene, std::int32_t line, ErrorCode& result) {
  scene.log.setLevel(2);
  ::testing::internal::CaptureStdout();
  result = scene.run(line);
  return ::testing::internal::GetCapturedStdout();
}

bool allZero(const std::vector<float>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return v == 0.0f; });
}

// A scatterer on the axis echoes at its two-way travel time from zMin, plus the
// delay of the pulse's own centre (sample 20).
TEST(RfLineSynthesis, EchoArrivesAtTheTwoWayTravelTime) {
  for (const double depth : {7.0e-3, 9.5e-3, 12.0e-3}) {
    RfScene scene;
    scene.setScatterers({{0.0f, 0.0f, static_cast<float>(depth), 1.0f}});
    ASSERT_EQ(scene.run(0), kSuccess);
    const std::vector<float> envelope =
        testing::demodulatedEnvelope(scene.outputTrace(0), scene.samples());
    // The envelope peaks at the round trip from zMin plus the pulse's centre sample (pulse length
    // - 1) / 2. Two samples of tolerance absorb the envelope peak picking.
    const double expected =
        2.0 * (depth - RfScene::kZMin) / RfScene::kSoundSpeed * RfScene::kSamplingFrequency +
        (RfScene::kPulseLength - 1) / 2.0;
    EXPECT_NEAR(static_cast<double>(testing::argMax(envelope)), expected, 2.0) << depth;
  }
}

// The lines move with the aperture: a scatterer k pitches to the side is
// brightest in the line k lines away from the centre line.
TEST(RfLineSynthesis, LateralOffsetMovesTheBrightestLine) {
  constexpr std::int32_t kLines = 9;
  for (const std::int32_t offset : {-2, 0, 3}) {
    RfScene scene(16, kLines);
    scene.setScatterers({{static_cast<float>(offset * RfScene::kPitch), 0.0f, 10.0e-3f, 1.0f}});
    std::vector<float> brightness;
    for (std::int32_t line = 0; line < kLines; ++line) {
      ASSERT_EQ(scene.run(line), kSuccess);
      const std::vector<float> envelope =
          testing::demodulatedEnvelope(scene.outputTrace(0), scene.samples());
      // Each line's brightness is the peak of its envelope on output trace 0.
      brightness.push_back(envelope[testing::argMax(envelope)]);
    }
    EXPECT_EQ(testing::argMax(brightness), static_cast<std::size_t>(kLines / 2 + offset)) << offset;
  }
}

// On the receive path each element's echo is attenuated by exp(-R alpha), R the
// distance from the element centre, alpha the power law at f0 (fundamental) or
// 2 f0 (harmonic). Per-element traces with and without attenuation compare
// echo by echo; the tolerance covers 32-bit rounding.
TEST(RfLineSynthesis, ReceivePathAttenuationFollowsThePowerLaw) {
  constexpr double kDbPerCmPerMhz = 0.5;
  constexpr double kGamma = 1.1;
  // A neper is 20 log10(e) ≈ 8.686 dB, and the factor 100 turns per-cm into per-m. So 0.5
  // dB/cm/MHz gives about 5.76 Np/m at 1 MHz, and about 19.3 Np/m at 3 MHz with γ = 1.1.
  const double neperPerMetreAtOneMhz = kDbPerCmPerMhz * 100.0 / (20.0 * std::log10(std::exp(1.0)));
  struct Case {
    bool harmonic;
    double frequencyMhz;
  };
  for (const Case c : {Case{false, 3.0}, Case{true, 6.0}}) {
    const double alpha = neperPerMetreAtOneMhz * std::pow(c.frequencyMhz, kGamma);
    const std::vector<float> depths = {8.0e-3f, 12.0e-3f};
    std::vector<float> traces[2];
    for (int attenuated = 0; attenuated < 2; ++attenuated) {
      RfScene scene;
      scene.probe.nbRfChannels = scene.probe.nbElements;
      scene.options.savePrebeamformed = true;
      scene.probe.gammaCoefficient = static_cast<float>(kGamma);
      // A reference of 0 turns attenuation off for the baseline run; everything else in the two
      // runs is identical.
      scene.probe.attenuationReference = attenuated ? static_cast<float>(kDbPerCmPerMhz) : 0.0f;
      // The pulse and the field are each either pure fundamental or pure harmonic, so each case
      // isolates one attenuation coefficient.
      scene.setPulse(c.harmonic ? 0.0f : 1.0f, c.harmonic ? 1.0f : 0.0f);
      scene.setUniformField(c.harmonic ? 0.0f : 1.0f, c.harmonic ? 1.0f : 0.0f);
      scene.setScatterers({{0.0f, 0.0f, depths[0], 1.0f}, {0.0f, 0.0f, depths[1], 1.0f}});
      ASSERT_EQ(scene.run(0), kSuccess);
      traces[attenuated] = scene.output;
    }
    // This scene is only read for element positions and trace length, which match those of the
    // runs above.
    RfScene geometry;
    for (const std::size_t j : {0u, 5u, 15u}) {
      const float xj = geometry.probe.elementPositions[j].x;
      for (const float depth : depths) {
        // The echo of this depth lies within 60 samples of its arrival.
        const double distance = std::hypot(static_cast<double>(xj), static_cast<double>(depth));
        const double arrival = (static_cast<double>(depth) + distance - 2.0 * RfScene::kZMin) /
                               RfScene::kSoundSpeed * RfScene::kSamplingFrequency;
        // Truncation starts the sum at or before the arrival. The 60-sample window covers the echo
        // of that depth for this element.
        const auto first = static_cast<std::size_t>(arrival);
        double plain = 0.0;
        double damped = 0.0;
        for (std::size_t k = first; k < first + 60; ++k) {
          plain += std::fabs(static_cast<double>(traces[0][j * geometry.samples() + k]));
          damped += std::fabs(static_cast<double>(traces[1][j * geometry.samples() + k]));
        }
        ASSERT_GT(plain, 0.0);
        // Attenuation is one factor per element and echo, so the ratio of summed magnitudes is
        // exp(-R α), with R the distance from the element to the scatterer.
        EXPECT_NEAR(damped / plain, std::exp(-distance * alpha), 1e-4)
            << (c.harmonic ? "harmonic" : "fundamental") << " element " << j << " depth " << depth;
      }
    }
  }
}

TEST(RfLineSynthesis, ReceiveAttenuationInNeperPerMetre) {
  Probe probe;
  probe.centralFrequency = 2.0e6f;
  probe.gammaCoefficient = 1.0f;
  probe.attenuationReference = 1.0f; // dB/cm/MHz: 2 dB/cm at 2 MHz, 4 dB/cm at 4 MHz
  const ReceiveAttenuation attenuation = receiveAttenuation(probe);
  // At 2 MHz with γ = 1, the loss is 2 dB/cm = 200 dB/m, or about 23.03 Np/m. At the 4 MHz
  // harmonic it doubles.
  EXPECT_NEAR(static_cast<double>(attenuation.fundamental), 200.0 / 8.685889638, 1e-4);
  EXPECT_NEAR(static_cast<double>(attenuation.harmonic), 400.0 / 8.685889638, 1e-4);
  probe.attenuationReference = 0.0f;
  const ReceiveAttenuation none = receiveAttenuation(probe);
  // A zero reference gives exact zeros, so no attenuation is applied.
  EXPECT_EQ(none.fundamental, 0.0f);
  EXPECT_EQ(none.harmonic, 0.0f);
}

TEST(RfLineSynthesis, EmptySetLeavesTheLineSilent) {
  RfScene scene;
  scene.setScatterers({});
  ErrorCode result = -1;
  const std::string console = capturedRun(scene, 0, result);
  EXPECT_EQ(result, kSuccess);
  // An empty set records first 0 and last -1, an empty range, and the run skips the convolution
  // step.
  EXPECT_EQ(scene.scatterers.windowFirst, 0);
  EXPECT_EQ(scene.scatterers.windowLast, -1);
  EXPECT_EQ(scene.scatterers.windowCount, 0);
  EXPECT_NE(console.find("Points taken: 0 et -1 (0/0 reflectors used)\n"), std::string::npos);
  EXPECT_EQ(console.find("convolution step"), std::string::npos);
  EXPECT_TRUE(allZero(scene.channels));
  EXPECT_TRUE(allZero(scene.output));
}

// The window holds xAxis[0] <= x - lineOrigin < xAxis[nbX - 1].
TEST(RfLineSynthesis, LateralWindowIncludesTheLeftEdgeOnly) {
  RfScene scene;
  const float left = scene.space.xAxis.front();
  const float right = scene.space.xAxis.back();
  // The point 1e-5 left of the edge falls outside, the left edge is inside and the right edge is
  // excluded. This leaves indices 1 and 2.
  scene.setScatterers({{left - 1.0e-5f, 0.0f, 10.0e-3f, 1.0f},
                       {left, 0.0f, 10.0e-3f, 1.0f},
                       {0.0f, 0.0f, 10.0e-3f, 1.0f},
                       {right, 0.0f, 10.0e-3f, 1.0f}});
  ErrorCode result = -1;
  const std::string console = capturedRun(scene, 0, result);
  EXPECT_EQ(result, kSuccess);
  EXPECT_EQ(scene.scatterers.windowFirst, 1);
  EXPECT_EQ(scene.scatterers.windowLast, 2);
  EXPECT_EQ(scene.scatterers.windowCount, 2);
  EXPECT_EQ(scene.scatterers.selection[0], 1);
  EXPECT_EQ(scene.scatterers.selection[1], 2);
  EXPECT_NE(console.find("Points taken: 1 et 2 (2/4 reflectors used)\n"), std::string::npos);
  EXPECT_NE(console.find("convolution step"), std::string::npos);
}

TEST(RfLineSynthesis, DivergingWaveTakesEveryScatterer) {
  RfScene scene;
  // A focus at negative depth makes a diverging transmit, which takes all three points even at ±20
  // mm. Only index 1 lies inside the lateral window that is still recorded.
  scene.probe.transmitFocusZ = -0.01f;
  scene.setScatterers({{-0.02f, 0.0f, 10.0e-3f, 1.0f},
                       {0.0f, 0.0f, 10.0e-3f, 1.0f},
                       {0.02f, 0.0f, 10.0e-3f, 1.0f}});
  ErrorCode result = -1;
  const std::string console = capturedRun(scene, 0, result);
  EXPECT_EQ(result, kSuccess);
  EXPECT_EQ(scene.scatterers.windowCount, 3);
  EXPECT_EQ(scene.scatterers.windowFirst, 1); // the lateral window is still recorded
  EXPECT_EQ(scene.scatterers.windowLast, 1);
  EXPECT_NE(console.find("Points taken: 3/3 reflectors used\n"), std::string::npos);
  EXPECT_FALSE(allZero(scene.output));
}

// A phased array takes the scatterers closer than half the active aperture
// (16 x 0.3 mm / 2 = 2.4 mm) to the steered line.
TEST(RfLineSynthesis, PhasedArrayTakesScatterersNearTheSteeredLine) {
  RfScene scene;
  scene.probe.phasedArrayScan = true;
  scene.probe.angleStart = 0.5f;
  scene.probe.angleStep = 0.0f;
  const float sinTheta = std::sin(0.5f);
  const float cosTheta = std::cos(0.5f);
  // Points at distance 0, 2.3 mm and 2.5 mm from the line at 10 mm range.
  const auto at = [&](float offset) {
    // The point sits at 10 mm range along the steered direction, moved by the offset perpendicular
    // to it.
    return PointScatterer{10.0e-3f * sinTheta + offset * cosTheta, 0.0f,
                          10.0e-3f * cosTheta - offset * sinTheta, 1.0f};
  };
  // The point at -2.5 mm lies beyond the 2.4 mm limit and is dropped; the points at 0 and 2.3 mm
  // are kept as indices 1 and 2.
  scene.setScatterers({at(-2.5e-3f), at(0.0f), at(2.3e-3f)});
  ErrorCode result = -1;
  const std::string console = capturedRun(scene, 0, result);
  EXPECT_EQ(result, kSuccess);
  EXPECT_EQ(scene.scatterers.windowCount, 2);
  EXPECT_EQ(scene.scatterers.selection[0], 1);
  EXPECT_EQ(scene.scatterers.selection[1], 2);
  EXPECT_NE(console.find("Points taken: 2/3 reflectors used\n"), std::string::npos);
}

// A silent scatterer is selected (so the convolution runs) but adds nothing;
// so does one in a cell where the transmitted field is zero.
TEST(RfLineSynthesis, SilentScattererAddsNothing) {
  for (const bool zeroField : {false, true}) {
    RfScene scene;
    // One case uses a zero amplitude in a normal field; the other uses amplitude 1 in a field set
    // to zero.
    scene.setScatterers({{0.0f, 0.0f, 10.0e-3f, zeroField ? 1.0f : 0.0f}});
    if (zeroField) {
      scene.setUniformField(0.0f, 0.0f);
    }
    ErrorCode result = -1;
    const std::string console = capturedRun(scene, 0, result);
    EXPECT_EQ(result, kSuccess);
    EXPECT_EQ(scene.scatterers.windowCount, 1);
    EXPECT_NE(console.find("convolution step"), std::string::npos);
    EXPECT_TRUE(allZero(scene.channels));
    EXPECT_TRUE(allZero(scene.output));
  }
}

TEST(RfLineSynthesis, ScattererOutsideTheComputedFieldIsSkipped) {
  RfScene scene;
  // Both points pass the selection, as a windowCount of 2 shows, yet they add nothing to the
  // output.
  scene.setScatterers({{0.0f, 0.0f, 20.0e-3f, 1.0f}, {0.0f, 1.0e-3f, 10.0e-3f, 1.0f}});
  ASSERT_EQ(scene.run(0), kSuccess);
  EXPECT_EQ(scene.scatterers.windowCount, 2);
  EXPECT_TRUE(allZero(scene.output));
}

TEST(RfLineSynthesis, RefusesInconsistentRecords) {
  struct Case {
    const char* name;
    void (*spoil)(RfScene&);
    std::int32_t line;
    ErrorCode expected;
  };
  const Case cases[] = {
      {"line beyond the scan", [](RfScene&) {}, 1, kLineOutOfRange},
      {"negative line", [](RfScene&) {}, -1, kLineOutOfRange},
      {"short pulse", [](RfScene& s) { s.probe.transmitSignalHarmonic.resize(3); }, 0,
       kInvalidSettings},
      {"missing elements", [](RfScene& s) { s.probe.elementPositions.pop_back(); }, 0,
       kInvalidSettings},
      {"few output traces",
       [](RfScene& s) {
         // Four output traces are fewer than the probe's elements once the prebeamformed traces
         // are kept.
         s.probe.nbRfChannels = 4;
         s.options.savePrebeamformed = true;
       },
       0, kInvalidSettings},
      {"one-sample traces", [](RfScene& s) { s.space.nbSamples = 1; }, 0, kInvalidSettings},
  };
  for (const Case& c : cases) {
    RfScene scene;
    scene.setScatterers({{0.0f, 0.0f, 10.0e-3f, 1.0f}});
    c.spoil(scene);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(scene.run(c.line), c.expected) << c.name;
    // Each refusal must also print a message explaining it.
    EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty()) << c.name;
  }
}

} // namespace
} // namespace echo
