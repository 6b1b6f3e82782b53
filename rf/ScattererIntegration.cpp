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
#include "config/ProgressDisplay.h"
#include "config/Space.h"
#include "config/WorkerPool.h"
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

// A selected scatterer inside the computed field, with what the response of
// every element to it needs.
struct EchoSource {
  float x = 0;             // m, lateral position relative to the line origin
  float y = 0;             // m
  float z = 0;             // m
  float share = 0;         // amplitude / nbElements
  float peakLinear = 0;    // Pa, transmitted peak of the fundamental at the scatterer's cell
  float peakNonlinear = 0; // Pa, transmitted peak of the nonlinear part there
  float transmitDelay = 0; // s, diverging wave: arrival from the virtual source
};

// Scatterers taken together: all threads add the block's echoes into their
// own elements' rows before the next block, and the progress line moves on.
constexpr std::size_t kSourcesPerBlock = 4096;

// Per-line constants of the loop over the scatterers.
struct EchoGeometry {
  const PressureField* field = nullptr; // the transmitted field of the line
  DepthPlanes planes;                   // its peak planes
  float pitch = 0;                      // m
  float lineOrigin = 0;                 // m
  float nbElements = 1;                 // as a float, for the amplitude share
  float soundSpeed = 0;                 // m/s
  float focusX = 0;                     // m, transmit focus (virtual source when behind the probe)
  float focusY = 0;                     // m
  float focusZ = 0;                     // m
  float focusDistance = 0;              // m, |focus|
};

EchoGeometry echoGeometry(const LineSynthesis& input, std::int32_t line) {
  const Probe& probe = input.probe;
  EchoGeometry geometry;
  geometry.field = &input.field;
  geometry.planes = peakPlanes(input.field);
  geometry.pitch = probe.pitch;
  geometry.lineOrigin = probe.linePositions[static_cast<std::size_t>(line)];
  geometry.nbElements = static_cast<float>(probe.nbElements);
  geometry.soundSpeed = probe.soundSpeed;
  geometry.focusX = probe.transmitFocusX;
  geometry.focusY = probe.transmitFocusY;
  geometry.focusZ = probe.transmitFocusZ;
  const float fx = geometry.focusX;
  const float fy = geometry.focusY;
  const float fz = geometry.focusZ;
  geometry.focusDistance = sqrtRounded(fx * fx + fy * fy + fz * fz);
  return geometry;
}

// The echo sources of selection entries [first, last) into `sources`;
// scatterers of amplitude 0 or outside the computed field are left out.
// Returns the number of sources.
template <bool kDivergingWave>
std::size_t gatherSources(const Scatterers& scatterers, const EchoGeometry& geometry,
                          std::size_t first, std::size_t last, EchoSource* sources) {
  const PressureField& field = *geometry.field;
  std::size_t count = 0;
  for (std::size_t k = first; k < last; ++k) {
    const auto s = static_cast<std::size_t>(scatterers.selection[k]);
    const float amplitude = scatterers.amplitude[s];
    if (amplitude == 0.0f) {
      continue;
    }
    EchoSource& source = sources[count];
    source.x = scatterers.x[s] - geometry.lineOrigin;
    source.y = scatterers.y[s];
    source.z = scatterers.z[s];
    const std::ptrdiff_t cell =
        fieldCell(field, geometry.pitch, geometry.planes, source.x, source.y, source.z);
    if (cell < 0) {
      continue; // outside the computed field
    }
    source.share = amplitude / geometry.nbElements;
    source.peakLinear = field.peakLinear[static_cast<std::size_t>(cell)];
    source.peakNonlinear = field.peakNonlinear[static_cast<std::size_t>(cell)];
    if constexpr (kDivergingWave) {
      // Arrival from the virtual source behind the probe, counted from the
      // moment the wave passes the probe centre.
      const float ux = source.x - geometry.focusX;
      const float uy = source.y - geometry.focusY;
      const float uz = source.z - geometry.focusZ;
      source.transmitDelay =
          (sqrtRounded(ux * ux + uy * uy + uz * uz) - geometry.focusDistance) / geometry.soundSpeed;
    }
    ++count;
  }
  return count;
}

// The echoes of `sources` added, in their order, into the impulse-response
// rows (fundamental then harmonic row) of elements [firstElement,
// lastElement). The element model is chosen at compile time: point elements
// for a diverging transmission, trapezoidal sub-element responses otherwise.
template <bool kDivergingWave>
void addEchoes(const Probe& probe, const ElementResponseModel& model,
               const ReceiveAttenuation& attenuation, const EchoSource* sources,
               std::size_t nbSources, std::size_t firstElement, std::size_t lastElement,
               float* impulseResponses) {
  const std::size_t n = sizeOf(model.nbSamples);
  for (std::size_t j = firstElement; j < lastElement; ++j) {
    const ElementPosition& element = probe.elementPositions[j];
    float* rows = impulseResponses + 2 * j * n;
    for (std::size_t k = 0; k < nbSources; ++k) {
      const EchoSource& source = sources[k];
      const float dx = source.x - element.x;
      const float dy = source.y - element.y;
      const float z = source.z;
      const float distance = sqrtRounded(dy * dy + dx * dx + z * z);
      const float p1 =
          expRounded(-distance * attenuation.fundamental) * source.share * source.peakLinear;
      const float p2 =
          expRounded(-distance * attenuation.harmonic) * source.share * source.peakNonlinear;
      if constexpr (kDivergingWave) {
        addPointElementResponse(model, rows, dx, dy, z, p1, p2, source.transmitDelay);
      } else {
        addSubElementResponses(model, rows, element, dx, dy, z, p1, p2);
      }
    }
  }
}

// Accumulates the echoes of the selected scatterers into the impulse-response
// rows, block of scatterers by block, the elements shared among the threads
// of `pool`. Each row receives the echoes in selection order whatever the
// thread count.
template <bool kDivergingWave>
void accumulateEchoes(const LineSynthesis& input, std::int32_t line,
                      const ElementResponseModel& model, const ReceiveAttenuation& attenuation,
                      WorkerPool& pool, std::vector<EchoSource>& sources, float* impulseResponses) {
  const EchoGeometry geometry = echoGeometry(input, line);
  const std::size_t selected = sizeOf(input.scatterers.windowCount);
  const std::size_t nbElements = sizeOf(input.probe.nbElements);
  ProgressDisplay progress = ProgressDisplay::onTerminal("RF synthesis", "scatterers");
  for (std::size_t first = 0; first < selected; first += kSourcesPerBlock) {
    const std::size_t last = std::min(first + kSourcesPerBlock, selected);
    const std::size_t nbSources =
        gatherSources<kDivergingWave>(input.scatterers, geometry, first, last, sources.data());
    pool.forBlocks(nbElements, 1, [&](std::size_t begin, std::size_t end) {
      addEchoes<kDivergingWave>(input.probe, model, attenuation, sources.data(), nbSources, begin,
                                end, impulseResponses);
    });
    progress.update(static_cast<std::int64_t>(last), static_cast<std::int64_t>(selected));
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

ErrorCode integrateScatterers(const LineSynthesis& input, std::int32_t line, float* channelBuffer,
                              WorkerPool& pool) {
  const Probe& probe = input.probe;
  const std::size_t traceValues = sizeOf(probe.nbElements) * sizeOf(input.space.nbSamples);
  std::vector<float> impulseResponses;
  std::vector<EchoSource> sources;
  try {
    impulseResponses.assign(2 * traceValues, 0.0f);
    sources.resize(kSourcesPerBlock);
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
      accumulateEchoes<true>(input, line, model, attenuation, pool, sources,
                             impulseResponses.data());
    } else {
      accumulateEchoes<false>(input, line, model, attenuation, pool, sources,
                              impulseResponses.data());
    }
  }
  input.log.sayf(1, "Time elapses for integration step %.1f ms\n", elapsedMs(mark));

  convolveWithTransmitPulses(input, impulseResponses.data(), channelBuffer, pool);
  return kSuccess;
}

} // namespace echo
