#include "config/SettingsValidation.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/Space.h"

namespace echo {
namespace {

void reportInvalid(int line, const std::string& value, const char* need) {
  std::printf("Invalid settings: line %d (%s) holds %s; %s\n", line,
              std::string(settingsLineLabel(line)).c_str(), value.c_str(), need);
}

// A count that must be at least `minimum`.
bool countAtLeast(int line, std::int32_t value, std::int32_t minimum) {
  if (value >= minimum) {
    return true;
  }
  reportInvalid(line, std::to_string(value),
                ("at least " + std::to_string(minimum) + " is needed").c_str());
  return false;
}

// Largest element, line and grid counts: far beyond any probe or grid that
// fits in memory, low enough that the axes of the set-up can be allocated.
constexpr std::int32_t kMaxCount = 1 << 20;

// A count that must lie in minimum ... kMaxCount.
bool countWithin(int line, std::int32_t value, std::int32_t minimum) {
  if (value > kMaxCount) {
    reportInvalid(line, std::to_string(value),
                  ("at most " + std::to_string(kMaxCount) + " is accepted").c_str());
    return false;
  }
  return countAtLeast(line, value, minimum);
}

// The value as the settings file shows it: the field in the file's unit.
std::string inFileUnit(float value, double toFileUnit) {
  char text[64];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(value) * toFileUnit);
  return text;
}

// A length, frequency or material constant that must be positive and finite.
bool positive(int line, float value, double toFileUnit) {
  if (value > 0.0f && std::isfinite(value)) {
    return true;
  }
  reportInvalid(line, inFileUnit(value, toFileUnit), "a positive value is needed");
  return false;
}

constexpr double kMicrometres = 1e6;
constexpr double kMillimetres = 1000.0;
constexpr double kMegahertz = 1e-6;
constexpr double kAsIs = 1.0;

bool validKerf(const Probe& probe) {
  if (probe.kerf >= 0.0f && probe.kerf < probe.pitch) {
    return true;
  }
  const std::string need = "a value of at least 0 and below the pitch (" +
                           inFileUnit(probe.pitch, kMicrometres) + ") is needed";
  reportInvalid(2, inFileUnit(probe.kerf, kMicrometres), need.c_str());
  return false;
}

bool validDepthRange(const Space& space) {
  if (space.zMax > space.zMin && std::isfinite(space.zMin) && std::isfinite(space.zMax)) {
    return true;
  }
  const std::string need =
      "a finite value above the z minimum (" + inFileUnit(space.zMin, kMillimetres) + ") is needed";
  reportInvalid(31, inFileUnit(space.zMax, kMillimetres), need.c_str());
  return false;
}

// The field and the RF lines carry the second harmonic: the sampling
// frequency must exceed twice its frequency (4 f0).
bool samplesTheHarmonic(const Probe& probe) {
  const double f0 = static_cast<double>(probe.centralFrequency);
  if (static_cast<double>(probe.samplingFrequency) > 4.0 * f0) {
    return true;
  }
  char need[160];
  std::snprintf(need, sizeof need,
                "more than %g (twice the second harmonic of %g MHz) is needed, e.g. %g",
                4.0 * f0 * kMegahertz, f0 * kMegahertz, 8.0 * f0 * kMegahertz);
  reportInvalid(13, inFileUnit(probe.samplingFrequency, kMegahertz), need);
  return false;
}

// The field grid has one column per element pitch: it must span the active
// aperture, whose elements each need their column in the source plane.
bool holdsTheAperture(const Probe& probe, const Space& space) {
  if (space.nbX >= probe.nbActiveElements) {
    return true;
  }
  const std::string count = std::to_string(probe.nbActiveElements);
  const std::string need = "at least " + count +
                           " is needed: one field column per element pitch across the " + count +
                           " transmitted elements of line 10 (twice as many keeps the beam "
                           "clear of the grid edges)";
  reportInvalid(23, std::to_string(space.nbX), need.c_str());
  return false;
}

// Peaks are kept every march step; a step beyond the imaged depth range
// leaves the whole image between two planes.
bool stepWithinDepthRange(const Space& space) {
  if (space.dz <= space.zMax - space.zMin) {
    return true;
  }
  const std::string need = "a step of at most the imaged depth range (" +
                           inFileUnit(space.zMax - space.zMin, kMillimetres) +
                           ") is needed, better a fraction of a wavelength";
  reportInvalid(27, inFileUnit(space.dz, kMillimetres), need.c_str());
  return false;
}

// One RF line holds the field window and the longest two-way path across the
// grid, as the axis set-up counts them: that count must fit 32 bits. The line
// named is the field window's (26) or the depth range's (31), whichever
// weighs more.
bool rfLineFits(const Probe& probe, const Space& space) {
  const double aperture =
      static_cast<double>(probe.nbActiveElements - 1) * static_cast<double>(probe.pitch);
  const double depth = static_cast<double>(space.zMax) - static_cast<double>(space.zMin);
  const double window = static_cast<double>(space.nbT) + 1.0;
  const double path = 2.0 * std::hypot(aperture, depth) / static_cast<double>(probe.soundSpeed) *
                          static_cast<double>(probe.samplingFrequency) +
                      0.5;
  const double samples = window + path;
  if (samples <= static_cast<double>(std::numeric_limits<std::int32_t>::max())) {
    return true;
  }
  char need[200];
  std::snprintf(need, sizeof need,
                "an RF line of at most %d samples is needed, the field window (line 26) and the "
                "longest two-way path across the grid give %g",
                std::numeric_limits<std::int32_t>::max(), samples);
  if (path >= window) {
    reportInvalid(31, inFileUnit(space.zMax, kMillimetres), need);
  } else {
    reportInvalid(26, std::to_string(space.nbT), need);
  }
  return false;
}

} // namespace

ErrorCode validateSettings(const Probe& probe, const Space& space) {
  // In the order of the settings lines, so that the first bad line is named.
  const bool valid =
      positive(1, probe.pitch, kMicrometres) && validKerf(probe) &&
      positive(3, probe.height, kMillimetres) && positive(8, probe.soundSpeed, kAsIs) &&
      positive(9, probe.density, kAsIs) && countWithin(10, probe.nbActiveElements, 1) &&
      countWithin(11, probe.nbLines, 0) && positive(12, probe.centralFrequency, kMegahertz) &&
      positive(13, probe.samplingFrequency, kMegahertz) && samplesTheHarmonic(probe) &&
      countWithin(23, space.nbX, 2) && holdsTheAperture(probe, space) &&
      countWithin(24, space.nbY, 1) && countWithin(25, space.nbZ, 2) &&
      countWithin(26, space.nbT, 1) && positive(27, space.dz, kMillimetres) &&
      validDepthRange(space) && stepWithinDepthRange(space) && rfLineFits(probe, space);
  return valid ? kSuccess : kInvalidSettings;
}

} // namespace echo
