/*
 * Builds the warning sentences of a run check from the probe, space and scatterer settings. Each
 * check derives a physical limit, such as the wavelength, the emission length or the lateral reach
 * of the scan's lines. It compares the setting against that limit and returns sentences that quote
 * the setting, explain the effect and suggest a value. An empty list means nothing was found.
 * LineCoverage is built once per check and reproduces which reflectors the scan's lines can hear.
 */
#include "simulation/RunWarnings.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "config/Probe.h"
#include "config/Space.h"
#include "medium/Scatterers.h"

namespace echo {
namespace {

constexpr double kMm = 1000.0;
constexpr double kUm = 1e6;
constexpr double kMhz = 1e-6;

// printf-style text of one warning.
std::string text(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text is formatted into a fixed 1024-byte buffer; vsnprintf cuts longer text to fit and keeps
// it terminated.
std::string text(const char* format, ...) {
  char buffer[1024];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

double d(float value) { return static_cast<double>(value); }

// A depth in millimetres rounded up to a whole millimetre, ignoring the float
// rounding of values given in whole millimetres.
double wholeMillimetresAbove(float metres) { return std::ceil(d(metres) * kMm - 1e-3); }

// Gives the smallest power of two not below value, capped at 2^30, e.g. 1400.8 gives 2048 and any
// value at or below 1 gives 1.
std::int32_t nextPowerOfTwo(double value) {
  std::int32_t n = 1;
  while (n < value && n < (1 << 30)) {
    n *= 2;
  }
  return n;
}

// Spread, in seconds, of the firing delays over the aperture for one focal
// point, as the source plane computes them.
double focusSpread(const Probe& probe, double fx, double fy, double fz) {
  const double c = d(probe.soundSpeed);
  // Each element's delay is the focus distance from the origin minus its own distance to the
  // focus, over c. An axial focus at 40 mm with an edge element at 10 mm spreads about 0.8 us at
  // 1540 m/s. With no elements, low and high stay infinite and 0 is returned.
  const double focusDistance = std::sqrt(fx * fx + fy * fy + fz * fz);
  double low = INFINITY;
  double high = -INFINITY;
  for (const ElementPosition& element : probe.elementPositions) {
    const double ex = d(element.x) - fx;
    const double ey = d(element.y) - fy;
    const double delay = (focusDistance - std::sqrt(ex * ex + ey * ey + fz * fz)) / c;
    low = std::min(low, delay);
    high = std::max(high, delay);
  }
  return high > low ? high - low : 0.0;
}

// Whether a reflector at (x, z) lies under one of the lines of the scan, as
// the RF synthesis selects them.
class LineCoverage {
public:
  // The lateral window is the x axis span, taken about each line's origin. halfAperture_ is half
  // the active width, e.g. 64 elements at 0.3 mm give 9.6 mm.
  LineCoverage(const Probe& probe, const Space& space) : probe_(probe) {
    left_ = space.xAxis.front();
    right_ = space.xAxis.back();
    halfAperture_ = static_cast<float>(probe.nbActiveElements) * probe.pitch * 0.5f;
    // With no line positions, the first and last line stay at 0.
    if (!probe.linePositions.empty()) {
      firstLine_ = *std::min_element(probe.linePositions.begin(), probe.linePositions.end());
      lastLine_ = *std::max_element(probe.linePositions.begin(), probe.linePositions.end());
    }
    if (probe.sectorialScan && !probe.sectorialLineAngle.empty()) {
      const auto [low, high] =
          std::minmax_element(probe.sectorialLineAngle.begin(), probe.sectorialLineAngle.end());
      lowAngle_ = *low;
      highAngle_ = *high;
    }
  }

  bool covers(float x, float z) const {
    if (probe_.transmitFocusZ < 0) {
      return true; // a diverging wave takes every reflector
    }
    // A phased-array reflector counts when its angle from the z axis lies within the sweep, or
    // when it sits within half an aperture of either edge direction.
    if (probe_.phasedArrayScan) {
      const double angle = std::atan2(d(x), d(z));
      return (angle >= d(probe_.angleStart) && angle <= d(probe_.angleEnd)) ||
             distanceToLine(x, z, probe_.angleStart) < d(halfAperture_) ||
             distanceToLine(x, z, probe_.angleEnd) < d(halfAperture_);
    }
    if (probe_.sectorialScan) {
      // Angle about the centre of curvature, with the lateral window seen from it.
      const double radius = d(probe_.sectorialRadius);
      const double angle = std::atan2(d(x), d(z) + radius);
      // The margin turns the wider half of the lateral window into an angle at that depth, e.g. 10
      // mm at 50 mm from the centre gives 0.2 rad.
      const double margin = std::max(d(-left_), d(right_)) / (d(z) + radius);
      return angle >= d(lowAngle_) - margin && angle <= d(highAngle_) + margin;
    }
    // For a linear scan, the reach runs from the first line plus the left edge up to, but not
    // including, the last line plus the right edge.
    return x >= firstLine_ + left_ && x < lastLine_ + right_;
  }

  // The messages quote these linear edges whatever the scan type.
  double leftEdge() const { return d(firstLine_ + left_); }
  double rightEdge() const { return d(lastLine_ + right_); }

private:
  static double distanceToLine(float x, float z, float theta) {
    // This is the perpendicular distance from (x, z) to the line through the origin at angle theta
    // from the z axis.
    return std::fabs(d(x) * std::cos(d(theta)) - d(z) * std::sin(d(theta)));
  }

  const Probe& probe_;
  float left_ = 0;
  float right_ = 0;
  float halfAperture_ = 0;
  float firstLine_ = 0;
  float lastLine_ = 0;
  float lowAngle_ = 0;
  float highAngle_ = 0;
};

// Window names this check accepts as envelopes; the message calls any other name rectangular.
bool isEnvelopeName(const std::string& name) {
  return name == "Hanning" || name == "Hamming" || name == "Gaussian";
}

bool isApodizationName(const std::string& name) {
  return name == "Hanning" || name == "Hamming" || name == "Cosine" || name == "Sine";
}

} // namespace

std::vector<std::string> samplingWarnings(const Probe& probe, const Space& space) {
  std::vector<std::string> warnings;
  const double c = d(probe.soundSpeed);
  const double f0 = d(probe.centralFrequency);
  const double fs = d(probe.samplingFrequency);
  const double pitch = d(probe.pitch);
  const double wavelength = c / f0;
  const double perWavelength = wavelength / pitch;
  // Points per wavelength is wavelength over pitch, and the warning fires below 2 at the second
  // harmonic. At 1540 m/s and 3 MHz the wavelength is 513 um, so a 300 um pitch gives 1.7 points,
  // then 0.86 at 2 f0.
  if (perWavelength / 2 < 2) {
    warnings.push_back(text(
        "The field grid's x and y step is the element pitch (%.0f um, settings line 1): %.1f "
        "points per wavelength at f0 (%.2f MHz) and %.1f at 2 f0. Below 2 points per wavelength "
        "the angular spectrum of that frequency folds over (aliases) and its steered and edge "
        "waves are misplaced. A pitch of at most %.0f um samples the second harmonic, %.0f um "
        "the fundamental; or lower the frequency (line 12).",
        pitch * kUm, perWavelength, f0 * kMhz, perWavelength / 2, wavelength / 4 * kUm,
        wavelength / 2 * kUm));
  }
  const double dz = d(space.dz);
  // The warning fires above one wavelength, while the advice asks for half; e.g. 0.6 mm against
  // 0.513 mm is 1.2 wavelengths.
  if (dz > wavelength) {
    warnings.push_back(
        text("The depth step dz (%.3f mm, line 27) is %.1f wavelengths at f0: the second "
             "harmonic is summed over each step by the trapezoidal rule and the peaks are kept "
             "every dz. A step of at most half a wavelength (%.3f mm) follows the harmonic "
             "growth and the focal zone.",
             dz * kMm, dz / wavelength, wavelength / 2 * kMm));
  }
  // fs below 8 f0 leaves fewer than 4 samples per second-harmonic period, e.g. 20 MHz at 3 MHz
  // gives 3.3.
  if (fs < 8 * f0) {
    warnings.push_back(
        text("The sampling frequency (%.1f MHz, line 13) gives %.1f samples per period of the "
             "second harmonic: its peaks and envelope are underestimated below 4. %.1f MHz "
             "(8 f0) or more samples it well.",
             fs * kMhz, fs / (2 * f0), 8 * f0 * kMhz));
  }
  // The warning fires with fewer columns than twice the active elements, e.g. 100 columns for 64
  // elements.
  if (space.nbX < 2 * probe.nbActiveElements) {
    warnings.push_back(
        text("The field grid has %d columns (line 23) for %d transmitted elements (line 10): "
             "the march is periodic across the grid, so what the beam spreads beyond its edges "
             "comes back from the other side. %d columns (twice the aperture) keep it clear.",
             space.nbX, probe.nbActiveElements, 2 * probe.nbActiveElements));
  }
  // The elevation span is nbY times the pitch; the advice is the height over the pitch, rounded
  // up, plus one point.
  const double span = static_cast<double>(space.nbY) * pitch;
  if (span < d(probe.height)) {
    warnings.push_back(text(
        "The field grid spans %.2f mm in elevation (%d points at the pitch, line 24), less than "
        "the element height (%.2f mm, line 3): the source is cut. %d points cover the height.",
        span * kMm, space.nbY, d(probe.height) * kMm,
        static_cast<int>(std::ceil(d(probe.height) / pitch)) + 1));
  }
  return warnings;
}

std::vector<std::string> timeWindowWarnings(const Probe& probe, const Space& space) {
  const double c = d(probe.soundSpeed);
  const double fs = d(probe.samplingFrequency);
  double spread = 0;
  if (probe.phasedArrayScan && !probe.focalPoints.empty()) {
    for (const FocalPoint& focus : probe.focalPoints) {
      spread = std::max(spread, focusSpread(probe, d(focus.x), d(focus.y), d(focus.z)));
    }
  } else {
    spread = focusSpread(probe, d(probe.transmitFocusX), d(probe.transmitFocusY),
                         d(probe.transmitFocusZ));
  }
  // lens is the path difference between the elevation edge and the centre, as time: |fe -
  // sqrt((h/2)^2 + fe^2)| / c.
  const double fe = d(probe.elevationFocus);
  const double halfHeight = d(probe.height) / 2;
  const double lens = std::fabs(fe - std::sqrt(halfHeight * halfHeight + fe * fe)) / c;
  const double pulse = static_cast<double>(probe.transmitSignalLength) / fs;
  // Emission in samples is (spread + lens) times fs plus the pulse length. It warns above half of
  // nbT and adds "does not fit" above nbT. E.g. 300 samples in an nbT of 512 warns and suggests
  // 1024.
  const double emission = (spread + lens) * fs + static_cast<double>(probe.transmitSignalLength);
  if (emission <= 0.5 * space.nbT) {
    return {};
  }
  const double window = static_cast<double>(space.nbT) / fs;
  return {text("The emission lasts %.0f samples (pulse %.2f us, focusing delays %.2f us, "
               "elevation lens %.2f us) in a field time window of %d samples (%.2f us, line 26). "
               "The march is periodic in time: a window under twice the emission lets the "
               "pulse's diffraction tails and harmonics wrap around%s. Nt = %d samples keeps "
               "them clear.",
               emission, pulse * kUm, spread * kUm, lens * kUm, space.nbT, window * kUm,
               emission > space.nbT ? ", and the emission itself does not fit" : "",
               nextPowerOfTwo(2 * emission))};
}

std::vector<std::string> scattererWarnings(const Scatterers& set, const Probe& probe,
                                           const Space& space) {
  std::vector<std::string> warnings;
  // count is bounded by set.count, with a negative count taken as 0, and by the number of stored x
  // positions.
  const std::size_t count =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(set.count, 0)), set.x.size());
  if (count == 0) {
    warnings.push_back("The scatterer file holds no reflector: every RF line will be silent.");
    return warnings;
  }
  const LineCoverage coverage(probe, space);
  // The counters are: outside the elevation slab, at or above zMin, exactly at zMin, below zMax,
  // heard by a line, and inside the medium but beside every line.
  std::size_t outsideSlab = 0, shallow = 0, atZMin = 0, deep = 0, heard = 0, beside = 0;
  float deepest = -INFINITY;
  float largest = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const float x = set.x[i], y = set.y[i], z = set.z[i];
    largest = std::max({largest, std::fabs(x), std::fabs(y), std::fabs(z)});
    const bool inSlab = std::fabs(y) <= space.yMax;
    // inDepth excludes zMin and includes zMax, which matches the shallow (z <= zMin) and deep (z >
    // zMax) counts.
    const bool inDepth = z > space.zMin && z <= space.zMax;
    outsideSlab += inSlab ? 0 : 1;
    shallow += z <= space.zMin ? 1 : 0;
    atZMin += z == space.zMin ? 1 : 0;
    if (z > space.zMax) {
      ++deep;
      deepest = std::max(deepest, z);
    }
    // Only reflectors inside the slab and depth with a nonzero amplitude are tested, so heard plus
    // beside counts exactly those.
    if (inSlab && inDepth && set.amplitude[i] != 0) {
      const bool covered = coverage.covers(x, z);
      heard += covered ? 1 : 0;
      beside += covered ? 0 : 1;
    }
  }
  // Scatterer files hold metres: a set spread over more than a metre was
  // almost certainly written in millimetres.
  const std::string units =
      largest > 1.0f ? text(" The positions reach %g: the file holds metres, so values written "
                            "in millimetres must be divided by 1000.",
                            d(largest))
                     : "";
  // The units hint goes on the first warning shown: the no-coverage one, or else the depth one.
  if (heard == 0) {
    warnings.push_back(
        text("None of the %zu reflectors lies under the lines (x %.1f to %.1f mm, z %.1f to "
             "%.1f mm, |y| up to %.1f mm): every RF line will be silent.",
             count, coverage.leftEdge() * kMm, coverage.rightEdge() * kMm, d(space.zMin) * kMm,
             d(space.zMax) * kMm, d(space.yMax) * kMm) +
        units);
  }
  if (deep > 0) {
    warnings.push_back(text("%zu of the %zu reflectors lie deeper than z maximum (%.1f mm, line "
                            "31), the deepest at %.1f mm: they are silenced. A z maximum of "
                            "%.1f mm takes them in.",
                            deep, count, d(space.zMax) * kMm, d(deepest) * kMm,
                            wholeMillimetresAbove(deepest)) +
                       (heard == 0 ? "" : units));
  }
  if (shallow > 0) {
    warnings.push_back(text("%zu of the %zu reflectors lie at or above z minimum (%.1f mm, line "
                            "30), %zu of them exactly at it: they are silenced. Place reflectors "
                            "deeper than z minimum, or lower it.",
                            shallow, count, d(space.zMin) * kMm, atZMin));
  }
  if (outsideSlab > 0) {
    warnings.push_back(text("%zu of the %zu reflectors lie beyond the elevation half-width "
                            "(|y| > %.2f mm, line 29): they are silenced. Widen y maximum to "
                            "take them in.",
                            outsideSlab, count, d(space.yMax) * kMm));
  }
  // Beside is reported only when something is heard; when nothing is, the no-coverage warning
  // already covers it.
  if (heard > 0 && beside > 0) {
    warnings.push_back(text("%zu of the %zu reflectors lie beside the lines of the scan (which "
                            "hear x %.1f to %.1f mm about their origins): they add no echo. "
                            "More lines (line 11) or a narrower phantom take them in.",
                            beside, count, coverage.leftEdge() * kMm, coverage.rightEdge() * kMm));
  }
  return warnings;
}

std::vector<std::string> mediumWarnings(const Probe& probe, const Space& space, bool betaMapGiven) {
  std::vector<std::string> warnings;
  if (!betaMapGiven) {
    warnings.push_back(
        "No --nonlinearity map: the nonlinear parameter is 0 everywhere, so the propagation is "
        "linear and the RF lines carry no second harmonic. Give a map of beta = 1 + B/2A (3.5 "
        "for soft tissue, B/A = 5) with --nonlinearity.");
  }
  // Plane-wave scans skip the focus-depth check.
  if (!probe.planeWave && probe.transmitFocusZ > space.zMax) {
    warnings.push_back(text("The transmit focus (%.1f mm, line 6) lies beyond z maximum (%.1f mm, "
                            "line 31): the field is not computed where the beam focuses. Raise "
                            "z maximum to %.1f mm or bring the focus into the image.",
                            d(probe.transmitFocusZ) * kMm, d(space.zMax) * kMm,
                            wholeMillimetresAbove(probe.transmitFocusZ)));
  }
  if (!isEnvelopeName(probe.transmitWindowName)) {
    warnings.push_back("The pulse window \"" + probe.transmitWindowName +
                       "\" (line 17) is not Hanning, Hamming or Gaussian: a rectangular "
                       "envelope is used.");
  }
  // The transmit and receive apodizations are checked the same way, each paired with its settings
  // line number for the message.
  for (const auto& [name, line] :
       {std::pair{&probe.apodizationTxName, 21}, std::pair{&probe.apodizationRxName, 22}}) {
    if (!isApodizationName(*name)) {
      warnings.push_back("The apodization \"" + *name + "\" (line " + std::to_string(line) +
                         ") is not Hanning, Hamming, Cosine or Sine: rectangular weights are "
                         "used.");
    }
  }
  return warnings;
}

} // namespace echo
