#pragma once

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "config/ErrorCode.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "propagation/ComputeField.h"
#include "propagation/PressureField.h"
#include "propagation/SpectralWorkspace.h"

namespace echo::test {

// Water-like medium of the physics tests.
inline constexpr double kSoundSpeed = 1500; // m/s
inline constexpr double kDensity = 1000;    // kg/m3

// Every record of one field computation, built directly: a linear array of
// `nbActive` elements on a grid of one column per element, a medium, a
// transmitted burst and the options of a delay-and-sum run (field kept in
// memory, nothing written).
struct PropagationCase {
  Probe probe;
  Space space;
  SimulationOptions options;
  PressureField field;
  NonlinearParameter beta;
  MessageLog log;
  SpectralWorkspace workspace;

  PropagationCase() {
    log.setLevel(0);
    options.reconstructionDas = true;
    probe.soundSpeed = static_cast<float>(kSoundSpeed);
    probe.density = static_cast<float>(kDensity);
    probe.initialPressure = 1.0f;
    setFocus(1000.0f, 1000.0f); // no focusing: every element fires at once
    setBeta(0.0f);
  }

  void setGrid(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, float dz, float zMax) {
    space.nbX = nbX;
    space.nbY = nbY;
    space.nbT = nbT;
    space.dz = dz;
    space.saveDz = dz;
    space.zMax = zMax;
  }

  // Elements at (i - (Na - 1) / 2) * pitch with unit transmit weights, one line
  // at the probe axis.
  void setAperture(std::int32_t nbActive, float pitch, float height) {
    probe.nbActiveElements = nbActive;
    probe.nbElements = nbActive;
    probe.pitch = pitch;
    probe.kerf = 0.0f;
    probe.height = height;
    probe.elementPositions.clear();
    for (std::int32_t i = 0; i < nbActive; ++i) {
      probe.elementPositions.push_back(
          {(static_cast<float>(i) - static_cast<float>(nbActive - 1) * 0.5f) * pitch, 0.0f});
    }
    probe.apodizationTx.assign(static_cast<std::size_t>(nbActive), 1.0f);
    probe.linePositions = {0.0f};
  }

  void setFocus(float focusZ, float elevationFocus) {
    probe.transmitFocusX = 0.0f;
    probe.transmitFocusY = 0.0f;
    probe.transmitFocusZ = focusZ;
    probe.elevationFocus = elevationFocus;
  }

  void setAttenuation(float dbPerCmMhz, float gamma) {
    probe.attenuationReference = dbPerCmMhz;
    probe.gammaCoefficient = gamma;
  }

  // Sine burst of `cycles` periods at f0 sampled at fs, with raised-cosine ramps
  // of `rampCycles` periods at both ends and a flat top between them.
  void setBurst(float f0, float fs, std::int32_t cycles, std::int32_t rampCycles, float amplitude) {
    probe.centralFrequency = f0;
    probe.samplingFrequency = fs;
    probe.initialPressure = amplitude;
    const double perPeriod = static_cast<double>(fs) / static_cast<double>(f0);
    const auto length = static_cast<std::int32_t>(std::lround(cycles * perPeriod));
    const double ramp = rampCycles * perPeriod;
    probe.transmitSignal.assign(static_cast<std::size_t>(length), 0.0f);
    for (std::int32_t n = 0; n < length; ++n) {
      const double edge = std::min<double>(n, length - n);
      const double weight = edge < ramp ? 0.5 * (1 - std::cos(M_PI * edge / ramp)) : 1.0;
      probe.transmitSignal[static_cast<std::size_t>(n)] =
          static_cast<float>(weight * std::sin(2 * M_PI * n / perPeriod));
    }
    probe.transmitSignalLength = length;
  }

  // A uniform nonlinear parameter over a map wide and deep enough for any grid.
  void setBeta(float value) {
    beta.nbX = 2;
    beta.nbZ = 2;
    beta.xAxis = {-1.0f, 1.0f};
    beta.zAxis = {0.0f, 1.0f};
    beta.betaMap.assign(4, value);
  }

  ErrorCode run(bool svea) {
    options.useSvea = svea;
    return computeField(probe, space, options, field, beta, log, workspace, 0);
  }

  // Time signal of column (ix, iy) at saved plane l from the stored field.
  std::vector<double> trace(std::int32_t ix, std::int32_t iy, std::int32_t l) const {
    std::vector<double> samples(static_cast<std::size_t>(field.nbT));
    const std::size_t nx = static_cast<std::size_t>(field.nbX);
    const std::size_t ny = static_cast<std::size_t>(field.nbY);
    const std::size_t planes = static_cast<std::size_t>(field.nbFieldPlanes);
    for (std::size_t it = 0; it < samples.size(); ++it) {
      samples[it] = static_cast<double>(
          field.fullField[static_cast<std::size_t>(ix) +
                          nx * (static_cast<std::size_t>(iy) +
                                ny * (static_cast<std::size_t>(l) + planes * it))]);
    }
    return samples;
  }

  float peak(const std::vector<float>& peaks, std::int32_t ix, std::int32_t iy,
             std::int32_t l) const {
    return peaks[static_cast<std::size_t>(ix + field.nbX * (iy + field.nbY * l))];
  }
};

// Discrete Fourier coefficient sum x[first + n] e^(-2 pi i bin n / count), n < count.
inline std::complex<double> dftBin(const std::vector<double>& x, std::size_t first,
                                   std::size_t count, std::size_t bin) {
  std::complex<double> sum = 0;
  for (std::size_t n = 0; n < count; ++n) {
    sum += x[first + n] *
           std::polar(1.0, -2 * M_PI * static_cast<double>(bin * n) / static_cast<double>(count));
  }
  return sum;
}

} // namespace echo::test
