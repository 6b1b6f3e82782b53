/*
 * Builds a small, fixed linear-array scene for RF line synthesis tests and runs synthesizeRfLine
 * on it. The RfScene constructor fills probe, grid and transmitted field with set values.
 * setPulse, setUniformField and setScatterers may then replace the pulse, field and scatterers
 * before run. run sizes and pre-fills channels and output, then hands the current members to
 * synthesizeRfLine through input(). demodulatedEnvelope and argMax let a test find where an echo
 * peaks in an output trace.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <vector>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "propagation/PressureField.h"
#include "rf/LineSynthesis.h"

namespace echo::testing {

// One scatterer as a record; setScatterers splits a list of these into the separate coordinate and
// amplitude arrays that Scatterers holds.
struct PointScatterer {
  float x, y, z, amplitude;
};

// A small linear array over a homogeneous transmitted field: 16 elements of
// 0.25 mm x 0.5 mm at 0.3 mm pitch, a 3 MHz pulse sampled at 40 MHz, depths
// 5-15 mm, peak pressure 1 everywhere (no harmonic part).
struct RfScene {
  static constexpr double kSoundSpeed = 1540.0;        // m/s
  static constexpr double kCentralFrequency = 3.0e6;   // Hz
  static constexpr double kSamplingFrequency = 40.0e6; // Hz
  static constexpr double kPitch = 0.3e-3;             // m
  static constexpr double kZMin = 5.0e-3;              // m
  static constexpr double kZMax = 15.0e-3;             // m
  static constexpr std::int32_t kPulseLength = 41;     // samples, centred on sample 20

  Probe probe;
  Space space;
  SimulationOptions options;
  PressureField field;
  Scatterers scatterers;
  MessageLog log;
  std::vector<float> channels;
  std::vector<float> output;

  explicit RfScene(std::int32_t nbElements = 16, std::int32_t nbLines = 1) {
    log.setLevel(0);
    probe.soundSpeed = static_cast<float>(kSoundSpeed);
    probe.centralFrequency = static_cast<float>(kCentralFrequency);
    probe.samplingFrequency = static_cast<float>(kSamplingFrequency);
    probe.pitch = static_cast<float>(kPitch);
    probe.kerf = 0.05e-3f;
    probe.elementWidth = probe.pitch - probe.kerf;
    probe.height = 0.5e-3f;
    probe.nbElements = nbElements;
    probe.nbActiveElements = nbElements;
    probe.nbLines = nbLines;
    probe.transmitFocusZ = 10.0e-3f;
    // Element centres are symmetric about x = 0: with 16 elements, j = 0 gives -7.5 pitches =
    // -2.25 mm and j = 15 gives +2.25 mm.
    for (std::int32_t j = 0; j < nbElements; ++j) {
      const float x =
          (static_cast<float>(j) - static_cast<float>(nbElements - 1) * 0.5f) * probe.pitch;
      probe.elementPositions.push_back({x, 0.0f});
    }
    for (std::int32_t i = 0; i < nbLines; ++i) {
      // Integer division centres an odd count exactly; 4 lines give -1, 0, 1 and 2 pitches.
      probe.linePositions.push_back(static_cast<float>(i - (nbLines - 1) / 2) * probe.pitch);
    }
    probe.apodizationRx.assign(static_cast<std::size_t>(nbElements), 1.0f);
    // Fundamental only; the harmonic trace is all zeros until a test calls setPulse with a
    // harmonic gain.
    setPulse(1.0f, 0.0f);

    space.zMin = static_cast<float>(kZMin);
    space.zMax = static_cast<float>(kZMax);
    space.nbT = 64;
    space.nbSamples = 700;
    space.nbX = nbElements;
    const float lastX = probe.elementPositions.back().x;
    for (std::int32_t i = 0; i < space.nbX; ++i) {
      // Spans -lastX to +lastX in nbX even steps; with 16 elements the step is 2 x 2.25 mm / 15 =
      // 0.3 mm, so grid points fall on element centres. nbX - 1 is a divisor, so this needs at
      // least two elements.
      space.xAxis.push_back(
          (2.0f * static_cast<float>(i) / static_cast<float>(space.nbX - 1) - 1.0f) * lastX);
    }
    setUniformField(1.0f, 0.0f);
  }

  // Gaussian-windowed cosines at f0 and 2 f0 with their peak at sample 20.
  void setPulse(float fundamentalGain, float harmonicGain) {
    probe.transmitSignalLength = kPulseLength;
    probe.transmitSignal.clear();
    probe.transmitSignalHarmonic.clear();
    // centre = 20; the Gaussian has a 7-sample deviation, and the phase advances 2 pi x 3/40 per
    // sample, so sample 20 equals the gain for both traces.
    const double centre = (kPulseLength - 1) / 2.0;
    for (std::int32_t k = 0; k < kPulseLength; ++k) {
      const double u = k - centre;
      const double window = std::exp(-u * u / (2.0 * 7.0 * 7.0));
      const double phase = 2.0 * std::numbers::pi * kCentralFrequency / kSamplingFrequency * u;
      probe.transmitSignal.push_back(
          static_cast<float>(static_cast<double>(fundamentalGain) * window * std::cos(phase)));
      probe.transmitSignalHarmonic.push_back(
          static_cast<float>(static_cast<double>(harmonicGain) * window * std::cos(2.0 * phase)));
    }
  }

  // Peak pressures on the grid's x axis, 1 mm planes, and `nbRows` elevation
  // rows one pitch apart, centred on y = 0 for an odd count.
  void setUniformField(float peakLinear, float peakNonlinear, std::int32_t nbRows = 1) {
    field.nbX = space.nbX;
    field.nbY = nbRows;
    field.nbPlanes = 11;
    field.nbFieldPlanes = field.nbPlanes;
    field.xAxis = space.xAxis;
    field.yAxis.clear();
    for (std::int32_t r = 0; r < nbRows; ++r) {
      field.yAxis.push_back(static_cast<float>(r - nbRows / 2) * probe.pitch);
    }
    field.planeZ.clear();
    // 11 planes 1 mm apart from zMin = 5 mm reach exactly zMax = 15 mm.
    for (std::int32_t l = 0; l < field.nbPlanes; ++l) {
      field.planeZ.push_back(space.zMin + static_cast<float>(l) * 1.0e-3f);
    }
    field.fieldZ = field.planeZ;
    // 16 x 1 x 11 = 176 cells by default, each holding the same peak, so the field is uniform
    // whatever the indexing order.
    const auto cells = static_cast<std::size_t>(field.nbX * field.nbY * field.nbPlanes);
    field.peakLinear.assign(cells, peakLinear);
    field.peakNonlinear.assign(cells, peakNonlinear);
  }

  void setScatterers(const std::vector<PointScatterer>& points) {
    // count is set from the same list the arrays are filled from, so it always matches their
    // length.
    scatterers.count = static_cast<std::int32_t>(points.size());
    scatterers.x.clear();
    scatterers.y.clear();
    scatterers.z.clear();
    scatterers.amplitude.clear();
    for (const PointScatterer& p : points) {
      scatterers.x.push_back(p.x);
      scatterers.y.push_back(p.y);
      scatterers.z.push_back(p.z);
      scatterers.amplitude.push_back(p.amplitude);
    }
  }

  // Built at each call, so synthesis sees whatever probe, options or field a test changed after
  // construction.
  LineSynthesis input() { return {probe, space, scatterers, options, field, log}; }

  std::size_t samples() const { return static_cast<std::size_t>(space.nbSamples); }

  ErrorCode run(std::int32_t line) {
    // Pre-filling with -1 rather than 0 makes any sample the synthesis leaves unwritten stand out
    // from a genuine zero.
    channels.assign(static_cast<std::size_t>(probe.nbElements) * samples(), -1.0f);
    output.assign(static_cast<std::size_t>(probe.nbRfChannels) * samples(), -1.0f);
    return synthesizeRfLine(input(), channels.data(), output.data(), probe.apodizationRx.data(),
                            line);
  }

  // Traces lie one after another, each samples() long; trace r starts r x samples() floats in.
  const float* outputTrace(std::size_t r) const { return output.data() + r * samples(); }
};

// Envelope of an RF trace by quadrature demodulation at f0, each component
// averaged over one carrier period centred on the sample.
inline std::vector<float> demodulatedEnvelope(const float* rf, std::size_t n) {
  // step is 2 pi x 3/40 rad per sample; half = lround(40/3/2) = lround(6.67) = 7, so each window
  // holds 15 samples, about one 13.3-sample carrier period.
  const double step =
      2.0 * std::numbers::pi * RfScene::kCentralFrequency / RfScene::kSamplingFrequency;
  const auto half = static_cast<std::ptrdiff_t>(
      std::lround(RfScene::kSamplingFrequency / RfScene::kCentralFrequency / 2.0));
  std::vector<float> envelope(n, 0.0f);
  for (std::ptrdiff_t k = 0; k < static_cast<std::ptrdiff_t>(n); ++k) {
    double inPhase = 0.0;
    double quadrature = 0.0;
    // Near either end of the trace the window is clipped to the samples that exist, so edge
    // envelopes sum fewer terms.
    for (std::ptrdiff_t m = std::max<std::ptrdiff_t>(0, k - half);
         m <= std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(n) - 1, k + half); ++m) {
      inPhase += static_cast<double>(rf[m]) * std::cos(step * static_cast<double>(m));
      quadrature += static_cast<double>(rf[m]) * std::sin(step * static_cast<double>(m));
    }
    // The magnitude of the in-phase and quadrature sums does not depend on where the cosine
    // reference starts, only on the local amplitude at f0.
    envelope[static_cast<std::size_t>(k)] =
        static_cast<float>(std::sqrt(inPhase * inPhase + quadrature * quadrature));
  }
  return envelope;
}

// Returns the first index of the largest value; an empty vector gives 0, since max_element then
// returns end.
inline std::size_t argMax(const std::vector<float>& values) {
  return static_cast<std::size_t>(std::max_element(values.begin(), values.end()) - values.begin());
}

} // namespace echo::testing
