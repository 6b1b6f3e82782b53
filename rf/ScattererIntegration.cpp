#include "rf/ScattererIntegration.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <new>
#include <vector>

#include "config/Clock.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "propagation/PressureField.h"
#include "rf/Convolution.h"
#include "rf/ElementResponse.h"
#include "rf/FieldCell.h"
#include "rf/LineSynthesis.h"
#include "rf/RoundedMath.h"

namespace echo {

namespace {

std::size_t sizeOf(std::int32_t count) { return static_cast<std::size_t>(std::max(count, 0)); }

// True when the peak maps and their axes hold every cell that the field's
// counts announce; a field without them locates no scatterer.
bool peakMapsComplete(const PressureField& field) {
  const std::size_t cells = sizeOf(field.nbX) * sizeOf(field.nbY) * sizeOf(field.nbPlanes);
  return field.xAxis.size() >= sizeOf(field.nbX) && field.yAxis.size() >= sizeOf(field.nbY) &&
         field.planeZ.size() >= sizeOf(field.nbPlanes) && field.peakLinear.size() >= cells &&
         field.peakNonlinear.size() >= cells;
}

// The peak planes. A single plane has no depth step: only a scatterer at
// exactly its depth is located on it.
DepthPlanes peakPlanes(const PressureField& field) {
  const float spacing = field.nbPlanes >= 2 ? field.planeZ[1] - field.planeZ[0] : 0.0f;
  return {field.planeZ.data(), field.nbPlanes, spacing};
}

// Accumulates the echoes of the selected scatterers into the impulse-response
// rows (fundamental then harmonic row of each element). The element model is
// chosen at compile time: point elements for a diverging transmission,
// trapezoidal sub-element responses otherwise.
template <bool kDivergingWave>
void accumulateEchoes(const LineSynthesis& input, std::int32_t line,
                      const ElementResponseModel& model, const ReceiveAttenuation& attenuation,
                      float* impulseResponses) {
  const Probe& probe = input.probe;
  const Scatterers& scatterers = input.scatterers;
  const PressureField& field = input.field;
  const std::size_t n = sizeOf(input.space.nbSamples);
  const float lineOrigin = probe.linePositions[static_cast<std::size_t>(line)];
  const DepthPlanes planes = peakPlanes(field);
  const auto nbElements = static_cast<float>(probe.nbElements);
  const float c = probe.soundSpeed;
  const float fx = probe.transmitFocusX;
  const float fy = probe.transmitFocusY;
  const float fz = probe.transmitFocusZ;
  const float focusDistance = sqrtRounded(fx * fx + fy * fy + fz * fz);

  for (std::size_t k = 0; k < sizeOf(scatterers.windowCount); ++k) {
    const auto s = static_cast<std::size_t>(scatterers.selection[k]);
    const float amplitude = scatterers.amplitude[s];
    if (amplitude == 0.0f) {
      continue;
    }
    const float x = scatterers.x[s] - lineOrigin;
    const float y = scatterers.y[s];
    const float z = scatterers.z[s];
    const std::ptrdiff_t cell = fieldCell(field, probe.pitch, planes, x, y, z);
    if (cell < 0) {
      continue; // outside the computed field
    }
    const float share = amplitude / nbElements;
    const float peakLinear = field.peakLinear[static_cast<std::size_t>(cell)];
    const float peakNonlinear = field.peakNonlinear[static_cast<std::size_t>(cell)];

    float transmitDelay = 0.0f;
    if constexpr (kDivergingWave) {
      // Arrival from the virtual source behind the probe, counted from the
      // moment the wave passes the probe centre.
      const float ux = x - fx;
      const float uy = y - fy;
      const float uz = z - fz;
      transmitDelay = (sqrtRounded(ux * ux + uy * uy + uz * uz) - focusDistance) / c;
    }

    for (std::size_t j = 0; j < sizeOf(probe.nbElements); ++j) {
      const ElementPosition& element = probe.elementPositions[j];
      const float dx = x - element.x;
      const float dy = y - element.y;
      const float distance = sqrtRounded(dy * dy + dx * dx + z * z);
      const float p1 = expRounded(-distance * attenuation.fundamental) * share * peakLinear;
      const float p2 = expRounded(-distance * attenuation.harmonic) * share * peakNonlinear;
      float* rows = impulseResponses + 2 * j * n;
      if constexpr (kDivergingWave) {
        addPointElementResponse(model, rows, dx, dy, z, p1, p2, transmitDelay);
      } else {
        addSubElementResponses(model, rows, element, dx, dy, z, p1, p2);
      }
    }
  }
}

} // namespace

ReceiveAttenuation receiveAttenuation(const Probe& probe) {
  // dB/cm/MHz^gamma to Np/cm/MHz^gamma, then to Np/m at f0 and at 2 f0.
  const float perMegahertz =
      static_cast<float>(std::log(10.0)) * probe.attenuationReference / 20.0f;
  const auto powerLaw = [&probe](float frequency) {
    return static_cast<float>(std::pow(static_cast<double>(frequency / 1.0e6f),
                                       static_cast<double>(probe.gammaCoefficient)));
  };
  ReceiveAttenuation attenuation;
  attenuation.fundamental = powerLaw(probe.centralFrequency) * perMegahertz * 100.0f;
  attenuation.harmonic = powerLaw(2.0f * probe.centralFrequency) * perMegahertz * 100.0f;
  return attenuation;
}

ErrorCode integrateScatterers(const LineSynthesis& input, std::int32_t line, float* channelBuffer) {
  const Probe& probe = input.probe;
  const std::size_t traceValues = sizeOf(probe.nbElements) * sizeOf(input.space.nbSamples);
  std::vector<float> impulseResponses;
  try {
    impulseResponses.assign(2 * traceValues, 0.0f);
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  std::fill_n(channelBuffer, traceValues, 0.0f);

  const ReceiveAttenuation attenuation = receiveAttenuation(probe);
  const ElementResponseModel model = makeElementResponseModel(probe, input.space, line);
  input.log.sayf(2, "Focal point in TX : %f %f %f\n", probe.transmitFocusX, probe.transmitFocusY,
                 probe.transmitFocusZ);
  std::clock_t mark;
  startClock(mark);
  if (peakMapsComplete(input.field)) {
    if (probe.transmitFocusZ < 0.0f) {
      accumulateEchoes<true>(input, line, model, attenuation, impulseResponses.data());
    } else {
      accumulateEchoes<false>(input, line, model, attenuation, impulseResponses.data());
    }
  }
  input.log.sayf(1, "Time elapses for integration step %.1f ms\n", elapsedMs(mark));

  convolveWithTransmitPulses(input, impulseResponses.data(), channelBuffer);
  return kSuccess;
}

} // namespace echo
