#include "propagation/SourcePlane.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "config/Probe.h"
#include "propagation/FieldGrid.h"

namespace echo {

namespace {

// Delays are far below this many samples; clamping keeps absurd focus settings
// from overflowing the integer arithmetic.
constexpr double kDelayLimit = 1e12;

// A delay in whole samples: v + 0.5 (v taken in 64-bit) truncated toward
// zero, the rounding the stored source planes and sourceStartIndex are built
// with.
std::int64_t halfUp(float v) {
  return static_cast<std::int64_t>(
      std::clamp(std::trunc(static_cast<double>(v) + 0.5), -kDelayLimit, kDelayLimit));
}

float sqrt32(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }

std::size_t countOf(std::int32_t n) { return static_cast<std::size_t>(std::max(n, 0)); }

} // namespace

void defineSourcePlane(std::vector<float>& x, std::vector<float>& y, std::vector<float>& t,
                       std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, double* field,
                       Probe& probe) {
  buildFieldAxes(x, y, t, nbX, nbY, nbT, probe);
  const std::size_t nx = countOf(nbX);
  const std::size_t ny = countOf(nbY);
  const std::size_t nt = countOf(nbT);
  std::fill_n(field, nx * ny * nt, 0.0);

  const float c = probe.soundSpeed;
  const float fs = probe.samplingFrequency;
  const float fe = probe.elevationFocus;
  const float fx = probe.transmitFocusX;
  const float fy = probe.transmitFocusY;
  const float fz = probe.transmitFocusZ;
  const std::vector<ElementPosition>& elements = probe.elementPositions;

  // Delay of the element's outer edge through the elevation lens.
  const float edgeDelay = (fe - sqrt32(probe.height * probe.height * 0.25f + fe * fe)) / c;

  // Range of the element firing delays, in samples, for the common start index.
  const float focusDistance = sqrt32(fx * fx + fy * fy + fz * fz);
  const std::size_t nbElements = std::min(countOf(probe.nbElements), elements.size());
  std::int64_t minDelay = nbT;
  std::int64_t maxDelay = -static_cast<std::int64_t>(nbT);
  for (std::size_t j = 0; j < nbElements; ++j) {
    const float ex = elements[j].x - fx;
    const float ey = elements[j].y - fy;
    const float distance = sqrt32(ex * ex + ey * ey + fz * fz);
    const std::int64_t delay = halfUp(((focusDistance - distance) / c + edgeDelay) * fs);
    minDelay = std::min(minDelay, delay);
    maxDelay = std::max(maxDelay, delay);
  }
  const std::int32_t pulseLength = static_cast<std::int32_t>(
      std::min(countOf(probe.transmitSignalLength), probe.transmitSignal.size()));
  const std::int64_t start = std::clamp<std::int64_t>(
      (nbT + minDelay - maxDelay - probe.transmitSignalLength) / 2, INT32_MIN, INT32_MAX);
  probe.sourceStartIndex = static_cast<std::int32_t>(start);

  const std::int32_t nbActive = probe.nbActiveElements;
  const std::size_t lastPosition = std::min(countOf(nbActive), elements.size());
  const std::int32_t nbUsable =
      static_cast<std::int32_t>(std::min(lastPosition, probe.apodizationTx.size()));
  if (nbUsable <= 0 || pulseLength <= 0) {
    return;
  }
  // A column carries an element when it lies within the aperture; the tolerance
  // keeps the rounding of the element and grid abscissae from dropping an edge
  // element.
  const float tolerance = 1e-4f * std::fabs(probe.pitch);
  const float apertureStart = elements[0].x - tolerance;
  const float apertureEnd = elements[lastPosition - 1].x + tolerance;
  const float width = probe.pitch - probe.kerf;
  // Diverging transmit (virtual source behind the probe): the delays change sign.
  const float sign = fz >= 0 ? 1.0f : -1.0f;
  const double halfHeight = static_cast<double>(probe.height) / 2;
  const float* pulse = probe.transmitSignal.data();
  bool outsideWindow = false;

  for (std::int32_t i = 0; i < nbX; ++i) {
    const float xi = x[static_cast<std::size_t>(i)];
    if (!(xi >= apertureStart && xi <= apertureEnd)) {
      continue;
    }
    const std::int32_t e = elementOfColumn(i, nbX, nbActive);
    if (e < 0 || e >= nbUsable) {
      continue;
    }
    const float dx = elements[static_cast<std::size_t>(e)].x - fx;
    const float focusDelay = sign * (focusDistance - sqrt32(dx * dx + fz * fz)) / c;
    const float apodization = probe.apodizationTx[static_cast<std::size_t>(e)];
    for (std::int32_t k = 0; k < nbY; ++k) {
      const float yk = y[static_cast<std::size_t>(k)];
      if (!(std::fabs(static_cast<double>(yk)) < halfHeight)) {
        continue;
      }
      const float lensDelay = (fe - sqrt32(yk * yk + fe * fe)) / c;
      const std::int64_t first = start + halfUp((lensDelay + focusDelay) * fs);
      double* trace = field + (static_cast<std::size_t>(i) * ny + static_cast<std::size_t>(k)) * nt;
      for (std::int32_t s = 0; s < pulseLength; ++s) {
        const std::int64_t index = first + s;
        if (index < 0 || index >= nbT) {
          outsideWindow = true;
          continue;
        }
        trace[index] = pulse[s] * apodization * probe.initialPressure * width / probe.pitch;
      }
    }
  }
  if (outsideWindow) {
    std::printf("The transmitted emission does not fit in the %d samples of the field time "
                "window: raise \"Discretisation in T dimension\" (line 26 of the settings "
                "file)\n",
                nbT);
  }
}

} // namespace echo
