#include "rf/ElementResponse.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/Probe.h"
#include "config/Space.h"
#include "rf/RoundedMath.h"

namespace echo {

namespace {

// 4π as a 32-bit float: the far-field response of an element of area S at
// distance R is S / (4π R).
constexpr float kFourPi = 12.566371f;

// Elevation slices of an element: about one per element width, rounded up
// from half a slice. A non-positive or undefined ratio gives no slice.
std::int32_t subElementCount(float height, float elementWidth) {
  const float slices = height / elementWidth + 1.5f;
  if (!(slices >= 1.0f)) {
    return 0;
  }
  constexpr auto kLargest = static_cast<float>(std::numeric_limits<std::int32_t>::max());
  return slices < kLargest ? static_cast<std::int32_t>(slices)
                           : std::numeric_limits<std::int32_t>::max();
}

// Sample of a corner time of the trapezoid, clamped to the trace.
std::int32_t cornerSample(float samples, std::int32_t nbSamples) {
  const auto last = static_cast<float>(nbSamples - 1);
  return samples < last ? static_cast<std::int32_t>(samples) : nbSamples - 1;
}

} // namespace

ElementResponseModel makeElementResponseModel(const Probe& probe, const Space& space,
                                              std::int32_t line) {
  ElementResponseModel model;
  model.soundSpeed = probe.soundSpeed;
  model.samplingFrequency = probe.samplingFrequency;
  model.firstSampleTime = 2.0f * space.zMin / probe.soundSpeed;
  model.elementArea = probe.elementWidth * probe.height;
  model.nbSamples = space.nbSamples;
  model.nbSubElements = subElementCount(probe.height, probe.elementWidth);
  if (model.nbSubElements > 0) {
    model.subElementHeight = probe.height / static_cast<float>(model.nbSubElements);
  }
  model.elementWidth = probe.elementWidth;
  // Linear and sectorial scans have angleStart = angleStep = 0.
  const float steering = static_cast<float>(line) * probe.angleStep + probe.angleStart;
  model.sinSteer = sinRounded(steering);
  model.cosSteer = cosRounded(steering);
  return model;
}

void addPointElementResponse(const ElementResponseModel& model, float* rows, float dx, float dy,
                             float z, float p1, float p2, float transmitDelay) {
  const float c = model.soundSpeed;
  const float distance = sqrtRounded(dx * dx + dy * dy + z * z);
  if (!(distance > 0.0f)) {
    return; // a scatterer on the element face has no far-field response
  }
  const float sample =
      (distance / c + transmitDelay - model.firstSampleTime) * model.samplingFrequency + 0.5f;
  // Truncation toward zero keeps samples in (-1, nbSamples) inside the trace.
  if (!(sample > -1.0f && sample < static_cast<float>(model.nbSamples))) {
    return;
  }
  const auto k = static_cast<std::int32_t>(sample);
  const float spreading = model.elementArea / (kFourPi * distance);
  rows[k] += spreading * p1;
  rows[model.nbSamples + k] += spreading * p2;
}

void addSubElementResponses(const ElementResponseModel& model, float* rows,
                            const ElementPosition& element, float dx, float dy, float z, float p1,
                            float p2) {
  const std::int32_t nbSlices = model.nbSubElements;
  const std::int32_t n = model.nbSamples;
  const float c = model.soundSpeed;
  const float fs = model.samplingFrequency;
  const float sliceHeight = model.subElementHeight;
  float* fundamental = rows;
  float* harmonic = rows + n;

  // Transmit path along the steering direction, measured from the element's
  // abscissa; the trace origin moves with the element's own plane-wave delay.
  const float steeredPathTime = (model.cosSteer * z + model.sinSteer * dx) / c;
  const float traceOrigin =
      model.firstSampleTime - model.sinSteer * element.x / c - element.y * model.cosSteer / c;
  // Far field of a rectangular slice (width a along x, height b along y) seen
  // from lateral offset X and elevation offset Y at distance R: the path
  // difference over the face, (X x + Y y) / R, spreads uniformly over a|X| / R
  // and over b|Y| / R, and the two spreads convolve into a trapezoid centred on
  // R / c that lasts (a|X| + b|Y|) / (c R) and rises in min(a|X|, b|Y|) / (c R).
  const float lateralSpread = std::fabs(dx) * model.elementWidth;
  const float dx2 = dx * dx;
  const float z2 = z * z;
  const auto slices = static_cast<float>(nbSlices);
  for (std::int32_t m = 0; m < nbSlices; ++m) {
    // Elevation offset between the scatterer and the slice centre, the centres
    // at (m + 0.5 - o / 2) b: the factor is exact, so mirrored slices are exact
    // negatives and scatterers at +y and -y meet the same offsets.
    const float centre = (static_cast<float>(m) + 0.5f - slices * 0.5f) * sliceHeight;
    const float offset = centre + dy;
    const float distance = sqrtRounded(offset * offset + dx2 + z2);
    if (!(distance > 0.0f)) {
      continue; // a scatterer on the slice face has no far-field response
    }
    const float elevationSpread = std::fabs(offset) * sliceHeight;
    const float travel = c * distance;
    const float shortSpan = std::min(elevationSpread, lateralSpread) / travel;
    const float longSpan = std::max(elevationSpread, lateralSpread) / travel;

    const float t1 = distance / c + steeredPathTime - (longSpan + shortSpan) * 0.5f;
    const float t2 = t1 + shortSpan;
    const float t3 = t1 + longSpan;
    const float t4 = t2 + longSpan;
    const std::int32_t k1 = cornerSample(fs * std::fabs(traceOrigin - t1) + 0.5f, n);
    const std::int32_t k2 = cornerSample(fs * std::fabs(traceOrigin - t2) + 0.5f, n);
    const std::int32_t k3 = cornerSample(fs * std::fabs(traceOrigin - t3) + 0.5f, n);
    const std::int32_t k4 = cornerSample(fs * std::fabs(traceOrigin - t4) + 0.5f, n);

    // The samples of the rendered trapezoid sum to the slice's share of the
    // far-field response S / (4 pi R): its plateau k2 ... k3 counts whole, each
    // ramp of k samples (k - 1) / 2.
    const auto ramp = [](std::int32_t from, std::int32_t to) {
      return static_cast<float>(std::max(to - from - 1, 0)) * 0.5f;
    };
    const float weight =
        std::max(static_cast<float>(std::max(k3 - k2 + 1, 0)) + ramp(k1, k2) + ramp(k3, k4), 1.0f);
    const float plateau = model.elementArea / (kFourPi * distance) / slices / weight;
    const float level1 = plateau * p1;
    const float level2 = plateau * p2;

    if (k1 + 1 < k2) {
      const auto span = static_cast<float>(k2 - k1);
      for (std::int32_t q = 1; q < k2 - k1; ++q) {
        fundamental[k1 + q] += level1 * static_cast<float>(q) / span;
        harmonic[k1 + q] += level2 * static_cast<float>(q) / span;
      }
    }
    if (k3 + 1 < k4) {
      const auto span = static_cast<float>(k4 - k3);
      for (std::int32_t q = 1; q < k4 - k3; ++q) {
        fundamental[k3 + q] += level1 * static_cast<float>(k4 - k3 - q) / span;
        harmonic[k3 + q] += level2 * static_cast<float>(k4 - k3 - q) / span;
      }
    }
    for (std::int32_t k = k2; k <= k3; ++k) {
      fundamental[k] += level1;
      harmonic[k] += level2;
    }
  }
}

} // namespace echo
