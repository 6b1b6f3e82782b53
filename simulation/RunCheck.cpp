/*
 * Prints a report of a planned run without computing anything. The report covers the inputs read,
 * scan type and lines, field grid and saved planes, memory and time per line, output directories
 * and every warning from the warning checks. checkRun works on copies of the probe and space, so
 * setting up the axes leaves the simulator's state as it was. The lines, files and stored fields
 * shown come from plan_. Only an out-of-range --i_line makes it fail; warnings never stop it.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "config/AxisSetup.h"
#include "propagation/FieldGrid.h"
#include "simulation/GridSimulator.h"
#include "simulation/RunEstimate.h"
#include "simulation/RunWarnings.h"

namespace echo {
namespace {

// Print scales: metres to millimetres, hertz to megahertz.
constexpr double kMm = 1000.0;
constexpr double kMhz = 1e-6;

double d(float value) { return static_cast<double>(value); }

// Plan lines are 0-based, so a single computed line is printed as its index plus one.
void showScan(const Probe& probe, const RunPlan& plan) {
  if (probe.phasedArrayScan) {
    std::printf("Scan: phased array, %d directions from %.1f to %.1f degrees%s\n", probe.nbAngles,
                d(probe.angleStart) * 180 / M_PI, d(probe.angleEnd) * 180 / M_PI,
                probe.planeWave ? ", steered plane waves" : ", focused");
  } else if (probe.sectorialScan) {
    std::printf("Scan: sectorial, %d lines on a radius of %.1f mm\n", probe.nbLines,
                d(probe.sectorialRadius) * kMm);
  } else {
    std::printf("Scan: linear, %d lines %.3f mm apart\n", probe.nbLines, d(probe.pitch) * kMm);
  }
  if (plan.psfExtraction) {
    // The reflector count printed matches the six that runPsfExtraction places.
    std::printf("Computed: PSF extraction (--pas), 6 reflectors on the axis imaged over %zu "
                "lines, one per element\n",
                plan.lines.size());
  } else if (plan.lines.size() == 1) {
    std::printf("Computed: line %d\n", plan.lines.front() + 1);
  } else {
    std::printf("Computed: %zu lines, one after the other\n", plan.lines.size());
  }
}

void showGrid(const Probe& probe, const Space& space, const SimulationOptions& options) {
  const FieldGridSize grid = fieldGridSize(space);
  // The time window in microseconds is nbT / fs, e.g. 1024 samples at 40 MHz give 25.6 us.
  const double fs = d(probe.samplingFrequency);
  std::printf("Field grid Nx x Ny x Nz x Nt = %d x %d x %d x %d: x and y step %.3f mm (the "
              "pitch), %d march planes %.3f mm apart from 0 to %.1f mm, %d time samples "
              "(%.2f us)\n",
              grid.nbX, grid.nbY, grid.nbZ, grid.nbT, d(probe.pitch) * kMm, grid.nbZ,
              d(space.dz) * kMm, d(space.zMax) * kMm, grid.nbT, grid.nbT / fs * 1e6);
  // The saved planes depend on the mode: the one-way field, time-resolved planes for delay and
  // sum, or else peak planes resampled for the spatial-impulse-response reconstruction.
  if (options.doOneWayField) {
    std::printf("Planes saved: %d, the one-way field\n", grid.nbZ2);
  } else if (options.reconstructionDas) {
    std::printf("Planes saved: %d with their time-resolved field, for the delay-and-sum "
                "reconstruction\n",
                grid.nbZ2);
  } else {
    std::printf("Planes saved: %d peak planes, resampled onto %d depths from %.1f to %.1f mm "
                "for the spatial-impulse-response reconstruction\n",
                grid.nbZ2, space.nbZ, d(space.zMin) * kMm, d(space.zMax) * kMm);
  }
}

void showCost(const Probe& probe, const Space& space, const SimulationOptions& options) {
  // Bytes become MiB through division by 2^20 and are rounded up, so 3.2 prints as 4.
  const double megabytes =
      static_cast<double>(lineMemoryBytes(probe, space, options, space.nbSamples)) / (1 << 20);
  std::printf("Memory per line: about %.0f MB\n", std::ceil(megabytes));
  if (!options.doNonlinearPropagation) {
    std::printf("Time per line: no propagation, each line reads its stored field\n");
    return;
  }
  const double step = measureMarchStepSeconds(space);
  // A negative step means measureMarchStepSeconds could not allocate or plan one plane.
  if (step < 0) {
    std::printf("Time per line: not measured, one field plane cannot be allocated here\n");
    return;
  }
  // The estimate is march planes times the measured step, e.g. 400 planes at 25 ms give 10 s.
  const std::int32_t planes = fieldGridSize(space).nbZ;
  std::printf("Time per line: about %.1f s of propagation (%d march planes x %.1f ms per step "
              "measured here)\n",
              planes * step, planes, step * 1000);
}

} // namespace

ErrorCode GridSimulator::checkRun() {
  // --i_line is range-checked only outside PSF extraction, and this is the only way checkRun
  // returns a failure.
  if (!plan_.psfExtraction &&
      findArgument(commandLine_.argv(), "--i_line", commandLine_.argc()) > 0) {
    if (const ErrorCode range = checkedLineNumber(commandLine_.integerValue("--i_line"));
        range != kSuccess) {
      return range;
    }
  }
  std::printf("\nCheck of the run: every input is read and checked, nothing is computed.\n\n");
  // Working on copies means setupAxes and the line-position reset leave the simulator's probe and
  // space unchanged.
  Probe probe = probe_;
  Space space = space_;
  setupAxes(space, probe);
  if (probe.phasedArrayScan) {
    probe.linePositions.assign(static_cast<std::size_t>(probe.nbAngles), 0.0f);
  }

  // The scatterer file may come from --scatters or --scatterers, and --scatters is used when both
  // are given.
  const char* scatterOption = commandLine_.has("--scatters") ? "--scatters" : "--scatterers";
  const std::string scattererFile = commandLine_.value(scatterOption);
  // The reader zeroes the amplitude of reflectors outside the medium, so live counts the ones that
  // remain.
  std::size_t live = 0;
  for (const float amplitude : scatterers_.amplitude) {
    live += amplitude != 0 ? 1 : 0;
  }
  std::printf("Settings: %s\n", commandLine_.value("--path").c_str());
  std::printf("Scatterers: %s, %d reflectors, %zu of them inside the medium\n",
              scattererFile.c_str(), scatterers_.count, live);
  const bool betaMapGiven = commandLine_.has("--nonlinearity");
  if (betaMapGiven) {
    std::printf("Nonlinear parameter: %s, %d x %d values from %.2f to %.2f\n",
                commandLine_.value("--nonlinearity").c_str(), nonlinearParameter_.nbX,
                nonlinearParameter_.nbZ, d(nonlinearParameter_.minValue),
                d(nonlinearParameter_.maxValue));
  } else {
    std::printf("Nonlinear parameter: none, 0 everywhere\n");
  }
  if (transmitSignalFromFile_) {
    std::printf("Transmitted pulse: %s, %d samples\n", commandLine_.value("--signal_TX").c_str(),
                probe.transmitSignalLength);
  } else {
    std::printf("Transmitted pulse: %g cycles at %.2f MHz under a %s window, %d samples\n",
                d(probe.nbCycles), d(probe.centralFrequency) * kMhz,
                probe.transmitWindowName.c_str(), probe.transmitSignalLength);
  }
  for (const std::string& field : plan_.storedFields) {
    std::printf("Stored field: %s, read instead of propagating, matches the settings\n",
                field.c_str());
  }

  std::printf("\n");
  showScan(probe, plan_);
  if (options_.doNonlinearPropagation) {
    std::printf("Field: computed for every line by %s\n", options_.useSvea ? "SVEA" : "GASM");
  }
  std::printf("Reconstruction: %s\n",
              options_.reconstructionDas ? "delay and sum" : "spatial impulse response");
  showGrid(probe, space, options_);
  std::printf("RF line: %d samples at %.1f MHz, %d channel(s)\n", space.nbSamples,
              d(probe.samplingFrequency) * kMhz, probe.nbRfChannels);
  showCost(probe, space, options_);
  if (!plan_.outputDirectory.empty()) {
    std::error_code error;
    // With the error_code overload, an unreadable or absent path counts as missing instead of
    // throwing.
    const bool exists = std::filesystem::is_directory(plan_.outputDirectory, error);
    std::printf("Output: %s%s (directory %s, %s)\n", plan_.firstOutputFile.c_str(),
                plan_.lines.size() > 1 && !plan_.psfExtraction ? " and the next lines" : "",
                plan_.outputDirectory.c_str(), exists ? "writable" : "missing, the run creates it");
  }
  if (!plan_.fieldDirectory.empty()) {
    std::printf("Field files saved in: %s\n", plan_.fieldDirectory.c_str());
  }

  // Warnings are gathered from the sampling, time-window and medium checks, then from the
  // scatterers, and printed in that order.
  std::vector<std::string> warnings = samplingWarnings(probe, space);
  for (const auto& more :
       {timeWindowWarnings(probe, space), mediumWarnings(probe, space, betaMapGiven)}) {
    warnings.insert(warnings.end(), more.begin(), more.end());
  }
  // PSF extraction places its own reflectors, so the file's scatterers are not checked.
  if (!plan_.psfExtraction) {
    // The set as the file holds it: the reader has already silenced what lies
    // outside the medium, which is what the warnings are about.
    Space everywhere = space_;
    // Unbounded limits make importFile keep every reflector with its amplitude, so
    // scattererWarnings can count those outside the real space.
    everywhere.yMax = std::numeric_limits<float>::infinity();
    everywhere.zMin = -std::numeric_limits<float>::infinity();
    everywhere.zMax = std::numeric_limits<float>::infinity();
    Scatterers asInFile;
    // If the file cannot be read again, it adds no scatterer warnings.
    if (asInFile.importFile(scattererFile, everywhere) == kSuccess) {
      const std::vector<std::string> more = scattererWarnings(asInFile, probe, space);
      warnings.insert(warnings.end(), more.begin(), more.end());
    }
  }
  std::printf("\n");
  if (warnings.empty()) {
    std::printf("No warning.\n");
  }
  for (const std::string& warning : warnings) {
    std::printf("Warning: %s\n", warning.c_str());
  }
  // This is reached whatever the warnings say; they never refuse the run.
  std::printf("\nThe run can go.\n");
  return kSuccess;
}

} // namespace echo
