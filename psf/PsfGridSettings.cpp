#include "psf/PsfGridSettings.h"

#include <cstdio>
#include <limits>

#include "config/Probe.h"
#include "config/Space.h"
#include "psf/TruncatedIndex.h"

namespace echo {
namespace {

constexpr float kLateralDensity = 10000.0f; // samples per metre: a 0.1 mm lateral step

// A count of the grid; 0 for settings that give no number or leave int32, so
// that checkPsfGrid refuses them.
std::int32_t truncCount(float value) {
  std::int32_t count = 0;
  return truncateToInt32(value, count) ? count : 0;
}

} // namespace

PsfGridSettings makePsfGridSettings(std::int32_t n, const Probe& probe, const Space& space) {
  PsfGridSettings settings;
  settings.samplingFrequency = probe.samplingFrequency;
  settings.lateralDensity = kLateralDensity;
  settings.depthSamplesPerMetre = 2.0f * probe.samplingFrequency / probe.soundSpeed;
  settings.width = 2.0f * space.xMax;
  settings.depthSpan = space.zMax - space.zMin;
  settings.zMin = space.zMin;
  settings.zMax = space.zMax;
  settings.nbPsf = n;
  settings.nbDepthSamples = truncCount(settings.depthSpan * settings.depthSamplesPerMetre + 2.0f);
  settings.nbLateralSamples = truncCount(settings.width * kLateralDensity + 2.0f);
  if (n > 0) {
    settings.zoneLength = truncCount(static_cast<float>(settings.nbDepthSamples / n) + 1.0f);
  }
  settings.wavelength = probe.soundSpeed / probe.centralFrequency;
  return settings;
}

ErrorCode checkPsfGrid(const PsfGridSettings& settings) {
  // One zone map holds nbLateralSamples x (3 zone lengths) values; the zones
  // reach (nbPsf + 2) zone lengths deep.
  const std::int64_t zoneValues = static_cast<std::int64_t>(settings.nbLateralSamples) * 3 *
                                  static_cast<std::int64_t>(settings.zoneLength);
  const std::int64_t zoneDepth =
      (static_cast<std::int64_t>(settings.nbPsf) + 2) * settings.zoneLength;
  constexpr std::int64_t kLimit = std::numeric_limits<std::int32_t>::max();
  if (settings.nbPsf < 1 || settings.nbDepthSamples < 1 || settings.nbLateralSamples < 2 ||
      settings.zoneLength < 1 || zoneValues > kLimit || zoneDepth > kLimit) {
    std::printf("Invalid PSF grid: %d PSF(s), %d depth samples, %d lateral samples; check the "
                "sampling frequency, speed of sound, depth range and x maximum\n",
                settings.nbPsf, settings.nbDepthSamples, settings.nbLateralSamples);
    return kInvalidSettings;
  }
  return kSuccess;
}

} // namespace echo
