#include "apps/rfstitch/PictureLayout.h"

#include <cmath>
#include <cstdio>

#include "config/AxisSetup.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "probe/ScanGeometry.h"

namespace echo {
namespace {

float sine(float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); }
float cosine(float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); }

// A line of a curved array is computed in its own frame, into which the
// scatterers are rotated by the line angle a about the probe centre and
// lifted by R (1 - cos a). Mapping the frame back: the point (x, z) of the
// frame is (x cos a + z' sin a, -x sin a + z' cos a) with z' = z + R (1 - cos a).
TracePlacement fromCurvedArrayFrame(const TracePlacement& frame, float angle, float radius) {
  const float c = cosine(angle);
  const float s = sine(angle);
  const float lift = frame.originZ + radius * (1.0f - c);
  TracePlacement medium = frame;
  medium.originX = frame.originX * c + lift * s;
  medium.originZ = -frame.originX * s + lift * c;
  medium.directionX = frame.directionX * c + frame.directionZ * s;
  medium.directionZ = -frame.directionX * s + frame.directionZ * c;
  return medium;
}

// The scan options of the grid program, applied to the settings in its order.
ErrorCode applyScanOptions(const RfstitchRequest& request, Probe& probe) {
  if (request.sectorialRadiusMm || probe.sectorialScan) {
    const float radius = request.sectorialRadiusMm
                             ? static_cast<float>(*request.sectorialRadiusMm) / 1000.0f
                             : probe.sectorialRadius;
    if (defineSectorialScan(probe, radius) != kSuccess) {
      std::printf("Cannot place the lines of the PNG picture: a sectorial radius of %g mm is "
                  "below half a pitch\n",
                  static_cast<double>(radius) * 1000.0);
      return kInvalidSettings;
    }
  }
  if (request.phasedArrayAngleDeg) {
    probe.phasedArrayScan = true;
    probe.phasedArrayAngle = static_cast<float>(*request.phasedArrayAngleDeg);
  }
  forcePlaneWaveFocus(probe);
  definePhasedArrayScan(probe);
  return kSuccess;
}

} // namespace

ErrorCode placePictureTraces(const RfstitchRequest& request, Probe& probe, Space& space,
                             const SimulationOptions& settings, ImageGeometry& geometry) {
  const ErrorCode code = applyScanOptions(request, probe);
  if (code != kSuccess) {
    return code;
  }
  setupAxes(space, probe);
  geometry = ImageGeometry{};
  geometry.rangeStep = probe.soundSpeed / (2.0f * probe.samplingFrequency);
  geometry.traceWidth = probe.pitch;

  if (probe.phasedArrayScan && probe.planeWave && !settings.savePrebeamformed) {
    // Each direction holds one beamformed column below every element, its
    // first sample at depth z minimum cos(theta).
    geometry.scanName = "plane-wave compound";
    for (const ElementPosition& element : probe.elementPositions) {
      geometry.traces.push_back({element.x, 0.0f, 0.0f, 1.0f, 0.0f});
    }
    for (std::int32_t i = 0; i < probe.nbLines; ++i) {
      geometry.compoundFirstDepths.push_back(space.zMin * cosine(lineSteeringAngle(probe, i)));
    }
    return kSuccess;
  }

  geometry.scanName = probe.phasedArrayScan ? "phased array"
                      : probe.sectorialScan ? "sectorial"
                                            : "linear";
  for (std::int32_t i = 0; i < probe.nbLines; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // Phased-array directions all start at the probe centre.
    const float lineX = probe.phasedArrayScan ? 0.0f : probe.linePositions[k];
    const float theta = lineSteeringAngle(probe, i);
    TracePlacement trace{lineX, 0.0f, sine(theta), cosine(theta), space.zMin};
    if (probe.sectorialScan) {
      trace = fromCurvedArrayFrame(trace, probe.sectorialLineAngle[k], probe.sectorialRadius);
    }
    geometry.traces.push_back(trace);
  }
  return kSuccess;
}

float twoWayAttenuationDbPerCm(const Probe& probe) {
  const double megahertz = static_cast<double>(probe.centralFrequency) * 1e-6;
  return static_cast<float>(2.0 * static_cast<double>(probe.attenuationReference) *
                            std::pow(megahertz, static_cast<double>(probe.gammaCoefficient)));
}

} // namespace echo
