#include "probe/ScanGeometry.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "config/Probe.h"
#include "probe/FloatConstants.h"

namespace echo {

namespace {

// The plane-wave "focus" depth: the float just above 100 m, far enough for the
// focal delays to describe an unfocused wave.
constexpr float kPlaneWaveDepth = std::bit_cast<float>(0x42C80001u);

float degreesToRadians(float degrees) { return degrees * kPiFloat / 180.0f; }

// Steering angle of direction k of a phased-array sweep, in 32 bits.
float directionAngle(const Probe& probe, std::int32_t k) {
  return probe.angleStart + static_cast<float>(k) * probe.angleStep;
}

} // namespace

ErrorCode defineSectorialScan(Probe& probe, float radius) {
  // Δθ is the angle under which one pitch is seen from the centre of curvature:
  // a radius below half a pitch cannot hold a chord of one pitch.
  const double r = radius;
  const double pitch = probe.pitch;
  // Squared distance from the centre of curvature to the middle of a one-pitch chord.
  const double apothemSquared = r * r - 0.25 * pitch * pitch;
  if (!(r > 0.0) || !(apothemSquared >= 0.0)) {
    std::printf("Sectorial radius %g mm is smaller than half the pitch (%g microm): "
                "sectorial scan not defined\n",
                r * 1000.0, pitch * 1.0e6);
    return kInvalidSettings;
  }
  const float angleStep =
      static_cast<float>(2.0 * std::acos(std::sqrt(apothemSquared) * (1.0 / r)));

  probe.sectorialRadius = radius;
  probe.sectorialScan = true;
  const std::int32_t nbLines = std::max(probe.nbLines, 0);
  probe.sectorialLineAngle.assign(static_cast<std::size_t>(nbLines), 0.0f);
  probe.sectorialLineX.assign(static_cast<std::size_t>(nbLines), 0.0f);
  // The centre line is index nbLines / 2, so an even count has one more line
  // on the negative side.
  const std::int32_t centre = nbLines / 2;
  for (std::int32_t i = 0; i < nbLines; ++i) {
    const float angle = static_cast<float>(i - centre) * angleStep;
    probe.sectorialLineAngle[static_cast<std::size_t>(i)] = angle;
    probe.sectorialLineX[static_cast<std::size_t>(i)] =
        static_cast<float>(std::sin(static_cast<double>(angle)) * r);
  }
  return kSuccess;
}

void definePhasedArrayScan(Probe& probe) {
  if (!probe.phasedArrayScan) {
    probe.angleStart = 0.0f;
    probe.angleEnd = 0.0f;
    probe.angleStep = 0.0f;
    return;
  }
  float range = probe.phasedArrayAngle;
  if (probe.nbLines > 1) {
    // Several directions sweep symmetrically over [-|A|, +|A|].
    probe.nbAngles = probe.nbLines;
    range = std::fabs(range);
    probe.angleStart = range * -kPiFloat / 180.0f;
    probe.angleEnd = degreesToRadians(range);
    probe.angleStep = 2.0f * range / static_cast<float>(probe.nbLines - 1) * kPiFloat / 180.0f;
  } else {
    // A single direction (also for zero or negative line counts) keeps the sign
    // of the angle: it is a steering angle, not a range.
    probe.angleStep = 0.0f;
    probe.nbAngles = 1;
    probe.angleStart = degreesToRadians(range);
    probe.angleEnd = probe.angleStart;
  }

  probe.focalPoints.assign(static_cast<std::size_t>(probe.nbAngles), FocalPoint{0.0f, 0.0f, 0.0f});
  const double depth = probe.transmitFocusZ;
  if (probe.planeWave) {
    // Every element trace is kept; the aim points lie on the plane z = depth.
    probe.nbRfChannels = probe.nbElements;
    for (std::int32_t k = 0; k < probe.nbAngles; ++k) {
      const double theta = static_cast<double>(directionAngle(probe, k));
      probe.focalPoints[static_cast<std::size_t>(k)] = {static_cast<float>(std::tan(theta) * depth),
                                                        probe.transmitFocusY, probe.transmitFocusZ};
    }
  } else if (probe.nbAngles <= 1) {
    probe.focalPoints[0] = {probe.transmitFocusX, probe.transmitFocusY, probe.transmitFocusZ};
  } else {
    // Focal points on the arc of radius transmitFocusZ around the array centre.
    for (std::int32_t k = 0; k < probe.nbAngles; ++k) {
      const double theta = static_cast<double>(directionAngle(probe, k));
      probe.focalPoints[static_cast<std::size_t>(k)] = {
          static_cast<float>(std::sin(theta) * depth), probe.transmitFocusY,
          static_cast<float>(std::cos(theta) * depth)};
    }
  }
}

void forcePlaneWaveFocus(Probe& probe) {
  if (probe.planeWave) {
    probe.transmitFocusZ = kPlaneWaveDepth;
  }
}

void focusOnDirection(Probe& probe, std::int32_t direction) {
  const FocalPoint& focus = probe.focalPoints[static_cast<std::size_t>(direction)];
  probe.transmitFocusX = focus.x;
  probe.transmitFocusY = focus.y;
  probe.transmitFocusZ = focus.z;
}

float lineSteeringAngle(const Probe& probe, std::int32_t line) {
  if (probe.phasedArrayScan) {
    return directionAngle(probe, line);
  }
  return static_cast<float>(std::atan2(static_cast<double>(probe.transmitFocusX),
                                       static_cast<double>(probe.transmitFocusZ)));
}

} // namespace echo
