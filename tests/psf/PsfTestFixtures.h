#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "psf/PsfGridSettings.h"

namespace echo::psftest {

// Acquisition of the synthetic images: a 5 MHz, two-cycle pulse sampled at
// 40 MHz (eight samples per period), 0.2937 mm between lines, 1540 m/s.
inline void describeAcquisition(Probe& probe, Space& space, std::int32_t nbLines,
                                std::int32_t nbSamples, float zMin, float zMax) {
  probe.centralFrequency = 5e6f;
  probe.samplingFrequency = 40e6f;
  probe.soundSpeed = 1540.0f;
  probe.initialPressure = 1e5f;
  probe.density = 1000.0f;
  probe.pitch = 0.2937e-3f; // not a multiple of the 0.1 mm PSF grid: no position falls on a line
  probe.kerf = 0.03e-3f;
  probe.height = 5e-3f;
  probe.nbLines = nbLines;
  probe.nbActiveElements = nbLines;
  probe.nbElements = nbLines;
  probe.nbRfChannels = 1;
  probe.nbCycles = 2.0f;
  space.nbSamples = nbSamples;
  space.zMin = zMin;
  space.zMax = zMax;
  space.xMax = 5e-3f;
  space.yMax = 2e-3f;
}

inline constexpr double kSamplesPerPeriod = 8.0;
inline constexpr double kPulseSpread = 4.0; // samples, Gaussian envelope of the pulse

// RF pulse t samples from its centre: a Gaussian-enveloped cosine.
inline double axialPulse(double t) {
  return std::exp(-t * t / (2.0 * kPulseSpread * kPulseSpread)) *
         std::cos(2.0 * std::numbers::pi * t / kSamplesPerPeriod);
}

// Lateral beam profile `offset` lines from the beam axis.
inline double lateralBeam(double offset, double spread) {
  return std::exp(-offset * offset / (2.0 * spread * spread));
}

// Two-way time sample of reflector i of n laid at the centres of n equal
// depth cells between zMin and zMax.
inline double reflectorSample(const Probe& probe, const Space& space, int n, int i) {
  const double spacing = (double{space.zMax} - double{space.zMin}) / n;
  const double depth = (i + 0.5) * spacing;
  return depth * 2.0 * double{probe.samplingFrequency} / double{probe.soundSpeed};
}

// RF image (line after line) of n axial reflectors, reflector i with a
// separable PSF: lateral Gaussian of `spreads[i]` lines centred on line
// nbLines / 2 times the axial pulse at its sample.
inline std::vector<float> axialReflectorImage(const Probe& probe, const Space& space,
                                              const std::vector<double>& spreads) {
  const int n = static_cast<int>(spreads.size());
  const std::int32_t nbLines = probe.nbLines;
  const std::int32_t nbSamples = space.nbSamples;
  std::vector<float> image(static_cast<std::size_t>(nbLines) * nbSamples, 0.0f);
  for (std::int32_t l = 0; l < nbLines; ++l) {
    for (std::int32_t t = 0; t < nbSamples; ++t) {
      double value = 0.0;
      for (int i = 0; i < n; ++i) {
        value += lateralBeam(l - nbLines / 2, spreads[static_cast<std::size_t>(i)]) *
                 axialPulse(t - reflectorSample(probe, space, n, i));
      }
      image[static_cast<std::size_t>(l) * nbSamples + t] = static_cast<float>(value);
    }
  }
  return image;
}

// Writes the image with the .nlrf writer, one line after the other.
inline void writeImage(const std::string& path, const Probe& probe, const Space& space,
                       const std::vector<float>& image) {
  for (std::int32_t l = 0; l < probe.nbLines; ++l) {
    appendNlrfLine(path, &image[static_cast<std::size_t>(l) * space.nbSamples], probe, space, l);
  }
}

// A PSF grid over 10 mm of depth from 10 mm, 102 depth samples and 102
// lateral positions, one every 0.1 mm in both directions.
inline PsfGridSettings tenthMillimetreGrid(float width, std::int32_t nbPsf,
                                           std::int32_t zoneLength) {
  PsfGridSettings settings;
  settings.lateralDensity = 10000.0f;
  settings.depthSamplesPerMetre = 10000.0f;
  settings.width = width;
  settings.depthSpan = 10e-3f;
  settings.zMin = 10e-3f;
  settings.zMax = 20e-3f;
  settings.nbPsf = nbPsf;
  settings.nbDepthSamples = 102;
  settings.nbLateralSamples = 102;
  settings.zoneLength = zoneLength;
  return settings;
}

// Runs a block in another working directory (the PSF method writes its debug
// arrays and its image relative to it) and returns to the previous one.
class ScopedWorkingDirectory {
public:
  explicit ScopedWorkingDirectory(const std::filesystem::path& directory)
      : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(directory);
  }
  ~ScopedWorkingDirectory() { std::filesystem::current_path(previous_); }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

private:
  std::filesystem::path previous_;
};

} // namespace echo::psftest
