#include "rf/DelayAndSum.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <new>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "propagation/PlaneAccumulation.h"
#include "propagation/PressureField.h"
#include "rf/FieldCell.h"
#include "rf/LineSynthesis.h"
#include "rf/RoundedMath.h"

namespace echo {

namespace {

std::size_t sizeOf(std::int32_t count) { return static_cast<std::size_t>(std::max(count, 0)); }

// The stored field must hold nbT time samples of every cell of at least two
// planes (the depth step is taken from the first two).
bool fullFieldComplete(const PressureField& field, std::int32_t nbT) {
  const std::size_t cells = sizeOf(field.nbX) * sizeOf(field.nbY) * sizeOf(field.nbFieldPlanes);
  return field.nbFieldPlanes >= 2 && nbT >= 1 && field.xAxis.size() >= sizeOf(field.nbX) &&
         field.yAxis.size() >= sizeOf(field.nbY) &&
         field.fieldZ.size() >= sizeOf(field.nbFieldPlanes) &&
         field.fullField.size() >= cells * sizeOf(nbT);
}

} // namespace

ErrorCode synthesizeDelayAndSum(const LineSynthesis& input, std::int32_t line,
                                float* channelBuffer) {
  const Probe& probe = input.probe;
  const Scatterers& scatterers = input.scatterers;
  const PressureField& field = input.field;
  const std::int32_t n = input.space.nbSamples;
  const std::int32_t nbT = input.space.nbT;
  if (!fullFieldComplete(field, nbT)) {
    std::printf("No stored 3D+t pressure field for the delay-and-sum reconstruction\n");
    return kMissingFullField;
  }
  std::vector<float> waveform;
  try {
    waveform.resize(sizeOf(nbT));
  } catch (const std::bad_alloc&) {
    return kOutOfMemory;
  }
  std::fill_n(channelBuffer, sizeOf(probe.nbElements) * sizeOf(n), 0.0f);

  const float c = probe.soundSpeed;
  const float fs = probe.samplingFrequency;
  const float firstSampleTime = 2.0f * input.space.zMin / c;
  const float lineOrigin = probe.linePositions[static_cast<std::size_t>(line)];
  const DepthPlanes planes{field.fieldZ.data(), field.nbFieldPlanes,
                           field.fieldZ[1] - field.fieldZ[0]};
  const auto nbElements = static_cast<float>(probe.nbElements);
  const std::size_t planeBlock = sizeOf(field.nbX) * sizeOf(field.nbY);
  const std::size_t timeStride = planeBlock * sizeOf(field.nbFieldPlanes);

  for (std::size_t k = 0; k < sizeOf(scatterers.windowCount); ++k) {
    const auto s = static_cast<std::size_t>(scatterers.selection[k]);
    const float x = scatterers.x[s] - lineOrigin;
    const float y = scatterers.y[s];
    const float z = scatterers.z[s];
    const float share = scatterers.amplitude[s] / nbElements;
    const std::ptrdiff_t cell = fieldCell(field, probe.pitch, planes, x, y, z);
    if (cell < 0) {
      continue; // outside the stored field
    }

    // The stored planes are in retarded time: index l of the plane at depth zp
    // holds window sample l + round(zp / c fs), and the emission starts at
    // window sample sourceStartIndex. Sample l therefore reaches the plane
    // (l + round(zp / c fs) - sourceStartIndex) / fs after the transmission,
    // and the scatterer, off the plane by z - zp, (z - zp) / c later. Counted
    // in trace samples (from 2 zMin / c) this is l + transmitOrigin.
    const float planeZ = field.fieldZ[static_cast<std::size_t>(cell) / planeBlock];
    const float transmitOrigin =
        static_cast<float>(planeDelaySamples(planeZ, c, fs) - probe.sourceStartIndex) +
        ((z - planeZ) / c - firstSampleTime) * fs;

    for (std::size_t l = 0; l < waveform.size(); ++l) {
      waveform[l] = share * field.fullField[static_cast<std::size_t>(cell) + l * timeStride];
    }
    for (std::size_t j = 0; j < sizeOf(probe.nbElements); ++j) {
      const ElementPosition& element = probe.elementPositions[j];
      const float ey = y - element.y;
      const float ex = x - element.x;
      const float receiveLength = sqrtRounded(ey * ey + z * z + ex * ex);
      // The echo reaches element j after the receive travel time.
      const float startSample = std::floor(transmitOrigin + receiveLength / c * fs + 0.5f);
      // A waveform that would run past the end of the trace is dropped whole;
      // samples that arrive before the first trace time are not recorded.
      if (!(startSample > -static_cast<float>(nbT) && startSample <= static_cast<float>(n - nbT))) {
        continue;
      }
      const auto start = static_cast<std::int32_t>(startSample);
      const std::size_t skipped = sizeOf(-start);
      float* trace = channelBuffer + j * sizeOf(n);
      for (std::size_t l = skipped; l < waveform.size(); ++l) {
        trace[static_cast<std::size_t>(start + static_cast<std::int32_t>(l))] += waveform[l];
      }
    }
  }
  return kSuccess;
}

} // namespace echo
