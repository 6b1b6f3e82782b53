/*
 * Tests the scan geometry set on a Probe: phased-array steering with focal points, the forced far
 * focus for plane waves, and sectorial line origins. makeArray gives 64 elements at a 300 µm pitch
 * with the transmit focus at (0, 2 mm, 30 mm). For plane waves, forcePlaneWaveFocus is called
 * before definePhasedArrayScan so that the focal points use the moved depth. Steering is then read
 * back per line through lineSteeringAngle. The sectorial tests call defineSectorialScan with a
 * radius and check that refused radii leave the probe unchanged.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "probe/ScanGeometry.h"

namespace echo {
namespace {

// Converts the degree values of the cases into the radians stored on the probe and returned by
// lineSteeringAngle.
constexpr double kDegree = std::numbers::pi / 180.0;

// Only the focus depth 30 mm matters for the arc checks, because transmitFocusX is 0 and the arc
// radius equals transmitFocusZ.
Probe makeArray(std::int32_t nbLines) {
  Probe probe;
  probe.pitch = 300e-6f;
  probe.nbLines = nbLines;
  probe.nbActiveElements = 64;
  probe.nbElements = 64;
  probe.transmitFocusX = 0.0f;
  probe.transmitFocusY = 0.002f;
  probe.transmitFocusZ = 0.03f;
  return probe;
}

struct PhasedCase {
  std::int32_t nbLines;
  float rangeDegrees;
  // Expected steering of each line in degrees; its size is also the expected nbAngles and focal
  // point count.
  std::vector<double> directionsDegrees;
};

// With 3 lines and a range of 30°, the directions are spaced 2·30/(3−1) = 30° apart. At 30° the
// focus is at x = 0.03·0.5 = 15 mm and z = 0.03·0.866 ≈ 26 mm.
TEST(PhasedArrayScan, SteersOverTheAngleRangeWithFocalPointsOnTheFocalArc) {
  const PhasedCase cases[] = {
      {1, -20.0f, {-20.0}},            // a single direction keeps the sign
      {3, -30.0f, {-30.0, 0.0, 30.0}}, // a sweep takes the absolute range
      {0, 15.0f, {15.0}},              // no line count still gives one direction
  };
  for (const PhasedCase& c : cases) {
    SCOPED_TRACE(c.nbLines);
    Probe probe = makeArray(c.nbLines);
    probe.phasedArrayScan = true;
    probe.phasedArrayAngle = c.rangeDegrees;
    definePhasedArrayScan(probe);

    const auto nbDirections = static_cast<std::int32_t>(c.directionsDegrees.size());
    ASSERT_EQ(probe.nbAngles, nbDirections);
    ASSERT_EQ(probe.focalPoints.size(), c.directionsDegrees.size());
    EXPECT_NEAR(probe.angleStart, c.directionsDegrees.front() * kDegree, 1e-6);
    EXPECT_NEAR(probe.angleEnd, c.directionsDegrees.back() * kDegree, 1e-6);
    // Without plane waves the received data keep one RF channel.
    EXPECT_EQ(probe.nbRfChannels, 1);
    for (std::int32_t k = 0; k < nbDirections; ++k) {
      const double theta = c.directionsDegrees[static_cast<std::size_t>(k)] * kDegree;
      EXPECT_NEAR(lineSteeringAngle(probe, k), theta, 1e-6);
      const FocalPoint& focus = probe.focalPoints[static_cast<std::size_t>(k)];
      if (nbDirections == 1) {
        // A single direction uses the transmit focus of the settings as it is.
        EXPECT_EQ(focus.x, probe.transmitFocusX);
        EXPECT_EQ(focus.z, probe.transmitFocusZ);
      } else {
        // The focal points lie on an arc of radius 0.03 m, the settings' focus depth, centred on
        // the array.
        EXPECT_NEAR(focus.x, 0.03 * std::sin(theta), 1e-7);
        EXPECT_NEAR(focus.z, 0.03 * std::cos(theta), 1e-7);
      }
      // The elevation coordinate is copied from the settings for every direction.
      EXPECT_EQ(focus.y, probe.transmitFocusY);
    }
  }
}

// Five lines over ±10° are spaced 20/(5−1) = 5° apart, giving −10, −5, 0, 5 and 10°.
TEST(PhasedArrayScan, PlaneWavesAimAtTheForcedDepthAndKeepEveryElementTrace) {
  Probe probe = makeArray(5);
  probe.phasedArrayScan = true;
  probe.planeWave = true;
  probe.phasedArrayAngle = 10.0f;
  forcePlaneWaveFocus(probe);
  // The float just above 100 m, not 100 m itself.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(probe.transmitFocusZ), 0x42C80001u);
  EXPECT_GT(probe.transmitFocusZ, 100.0f);

  definePhasedArrayScan(probe);
  // Plane-wave transmission keeps one RF channel per element.
  EXPECT_EQ(probe.nbRfChannels, probe.nbElements);
  ASSERT_EQ(probe.focalPoints.size(), 5u);
  // The forced focus depth written in double; tan(θ)·depth puts the points on the plane z = depth,
  // so at 10° x ≈ 0.176·100 ≈ 17.6 m.
  const double depth = 100.0000076;
  for (std::size_t k = 0; k < 5; ++k) {
    const double theta = (-10.0 + 5.0 * static_cast<double>(k)) * kDegree;
    EXPECT_NEAR(probe.focalPoints[k].x, std::tan(theta) * depth, 1e-4);
    EXPECT_EQ(probe.focalPoints[k].y, probe.transmitFocusY);
    EXPECT_EQ(probe.focalPoints[k].z, probe.transmitFocusZ);
  }
}

// Without the planeWave flag, the focus depth from the settings stays at 30 mm.
TEST(PhasedArrayScan, FocusingIsUntouchedWithoutPlaneWaves) {
  Probe probe = makeArray(5);
  forcePlaneWaveFocus(probe);
  EXPECT_EQ(probe.transmitFocusZ, 0.03f);
}

// Without phasedArrayScan the angle settings are zeroed and no focal points are made. With the
// focus at x = z = 10 mm, every line is expected to steer by atan(10/10) = π/4.
TEST(PhasedArrayScan, LinearScanClearsTheAnglesAndSteersTowardTheFocus) {
  Probe probe = makeArray(4);
  probe.angleStart = -0.5f;
  probe.angleEnd = 0.5f;
  probe.angleStep = 0.1f;
  probe.transmitFocusX = 0.01f;
  probe.transmitFocusZ = 0.01f;
  definePhasedArrayScan(probe);
  EXPECT_EQ(probe.angleStart, 0.0f);
  EXPECT_EQ(probe.angleEnd, 0.0f);
  EXPECT_EQ(probe.angleStep, 0.0f);
  EXPECT_TRUE(probe.focalPoints.empty());
  for (std::int32_t line = 0; line < 4; ++line) {
    EXPECT_NEAR(lineSteeringAngle(probe, line), std::numbers::pi / 4.0, 1e-6);
  }
}

TEST(SectorialScan, LineOriginsAreOnePitchApartOnTheArc) {
  Probe probe = makeArray(4);
  const float radius = 0.045f;
  ASSERT_EQ(defineSectorialScan(probe, radius), kSuccess);
  EXPECT_TRUE(probe.sectorialScan);
  EXPECT_EQ(probe.sectorialRadius, radius);
  ASSERT_EQ(probe.sectorialLineAngle.size(), 4u);
  ASSERT_EQ(probe.sectorialLineX.size(), 4u);

  // One pitch is a chord of the arc: it subtends 2·asin(pitch / 2R).
  const double step = 2.0 * std::asin(300e-6 / (2.0 * 0.045));
  const int steps[] = {-2, -1, 0, 1};
  for (std::size_t i = 0; i < 4; ++i) {
    const double angle = steps[i] * step;
    EXPECT_NEAR(probe.sectorialLineAngle[i], angle, 1e-7);
    EXPECT_NEAR(probe.sectorialLineX[i], 0.045 * std::sin(angle), 1e-9);
  }
}

TEST(SectorialScan, RadiusOfHalfAPitchSpansAHalfTurnPerLine) {
  Probe probe = makeArray(3);
  ASSERT_EQ(defineSectorialScan(probe, 150e-6f), kSuccess);
  EXPECT_NEAR(probe.sectorialLineAngle[2], std::numbers::pi, 1e-6);
}

// 120 µm is under half the pitch, so pitch/2R exceeds 1. Zero, negative and NaN radii are refused
// as well. In each case the message quotes the pitch, and the earlier radius and flags stay as
// they were.
TEST(SectorialScan, RadiusThatCannotHoldOnePitchIsRefused) {
  const float radii[] = {120e-6f, 0.0f, -0.045f, std::numeric_limits<float>::quiet_NaN()};
  for (const float radius : radii) {
    SCOPED_TRACE(radius);
    Probe probe = makeArray(4);
    probe.sectorialRadius = 0.05f;
    testing::internal::CaptureStdout();
    EXPECT_EQ(defineSectorialScan(probe, radius), kInvalidSettings);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Sectorial radius"), std::string::npos) << output;
    EXPECT_NE(output.find("(300 microm)"), std::string::npos) << output;
    EXPECT_FALSE(probe.sectorialScan);
    EXPECT_EQ(probe.sectorialRadius, 0.05f);
    EXPECT_TRUE(probe.sectorialLineAngle.empty());
    EXPECT_TRUE(probe.sectorialLineX.empty());
  }
}

} // namespace
} // namespace echo
