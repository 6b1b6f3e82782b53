/*
 * Checks one line's settings, then dispatches it to SVEA or GASM. computeField first repairs an
 * unusable save step, then checks the grid, probe, line index and nonlinear map. It also refuses a
 * run that would overwrite the map file it was given. All of this happens before any allocation. A
 * bad_alloc escaping either solver is turned into the same memory report as a failed workspace
 * reservation.
 */
#include "propagation/ComputeField.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <new>
#include <system_error>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "propagation/FieldGrid.h"
#include "propagation/Gasm.h"
#include "propagation/PressureField.h"
#include "propagation/SolverOutput.h"
#include "propagation/SpectralWorkspace.h"
#include "propagation/Svea.h"

namespace echo {

namespace {

// Largest number of bytes of one field plane that sizes can describe without
// overflowing the index arithmetic.
constexpr double kMaxPlaneBytes = 0x1p60;

// Only finite values above zero pass, so NaN and infinity are refused like zero or a negative
// value.
bool positive(float value) { return value > 0 && std::isfinite(value); }

ErrorCode refuse(ErrorCode code, const char* reason) {
  std::printf("Cannot compute the pressure field: %s\n", reason);
  return code;
}

// Settings the propagation cannot run with are refused with a message naming
// the setting, before anything is allocated.
ErrorCode checkSettings(const Probe& probe, const Space& space, const NonlinearParameter& beta,
                        std::int32_t line) {
  if (space.nbX < 1 || space.nbY < 1) {
    return refuse(kInvalidSettings, "\"Discretisation in X dimension\" and \"Discretisation in Y "
                                    "dimension\" must be at least 1");
  }
  if (space.nbT < 2) {
    return refuse(kInvalidSettings, "\"Discretisation in T dimension\" must be at least 2");
  }
  // The product is formed in double, so three int32 sizes cannot overflow before the comparison.
  // For example, 1024³ points of 16-byte complex values make 2^34 bytes, far below the limit.
  if (static_cast<double>(space.nbX) * space.nbY * space.nbT * sizeof(fftw_complex) >
      kMaxPlaneBytes) {
    return refuse(kOutOfMemory, "the field grid (X x Y x T) is too large");
  }
  if (!positive(space.dz) || !positive(space.zMax)) {
    return refuse(kInvalidSettings,
                  "\"dz discreatisation in GASM[mm]\" and \"z maximum[mm]\" must be positive");
  }
  // planeCount truncates zMax/dz + 1.5, so two planes need zMax at least half of dz. For example,
  // zMax = 1 and dz = 3 give 1.83, which truncates to 1 and is refused.
  if (planeCount(space.zMax, space.dz) < 2) {
    return refuse(kInvalidSettings, "\"z maximum[mm]\" must reach at least half a \"dz "
                                    "discreatisation in GASM[mm]\" step");
  }
  if (!positive(probe.pitch) || !positive(probe.soundSpeed) || !positive(probe.density) ||
      !positive(probe.samplingFrequency) || !positive(probe.centralFrequency)) {
    return refuse(kInvalidSettings,
                  "\"Pitch [microm]\", \"speed of sound [m/s]\", \"density [m3]\", "
                  "\"fundamental frequency[MHz]\" and \"Sampling frequency[MHz]\" must be "
                  "positive");
  }
  if (line < 0 || static_cast<std::size_t>(line) >= probe.linePositions.size()) {
    return refuse(kLineOutOfRange, "the line is outside the lines of the probe");
  }
  // The map must declare at least one cell along each axis, and its vectors must hold at least the
  // declared counts. Indexing by nbX and nbZ then stays inside them.
  const bool mapConsistent = beta.nbX >= 1 && beta.nbZ >= 1 &&
                             beta.xAxis.size() >= static_cast<std::size_t>(beta.nbX) &&
                             beta.zAxis.size() >= static_cast<std::size_t>(beta.nbZ) &&
                             beta.betaMap.size() >= static_cast<std::size_t>(beta.nbX) *
                                                        static_cast<std::size_t>(beta.nbZ);
  if (!mapConsistent) {
    return refuse(kInvalidSettings, "the nonlinear parameter map does not hold its nbX x nbZ "
                                    "values and axes");
  }
  return kSuccess;
}

// The sampled map is written over the map file the run was given when both
// names lead to one file (one-way mode names it "<field path>/beta.bin").
ErrorCode checkSampledMapTarget(const SimulationOptions& options, const NonlinearParameter& beta) {
  // The collision is only checked when the whole field is saved and the map came from a file.
  if (!options.saveAllField || beta.sourceFile.empty()) {
    return kSuccess;
  }
  std::error_code error;
  // With an error_code, equivalent returns false both for different files and on failure, for
  // example when the sampled map file does not exist yet. Either way the run goes on.
  if (!std::filesystem::equivalent(beta.betaPlaneFile, beta.sourceFile, error)) {
    return kSuccess;
  }
  std::printf("Cannot compute the pressure field: saving all the field would write the sampled "
              "nonlinear parameter to %s, the map given to --nonlinearity; keep the map under "
              "another name or save the field in another directory\n",
              beta.betaPlaneFile.c_str());
  return kOpenFileError;
}

} // namespace

ErrorCode computeField(Probe& probe, Space& space, SimulationOptions& options, PressureField& field,
                       NonlinearParameter& beta, const MessageLog& log,
                       SpectralWorkspace& workspace, std::int32_t line) {
  const double saveDz = static_cast<double>(space.saveDz);
  // The negated range test also catches a NaN step, which a pair of plain out-of-range comparisons
  // would let through.
  if (!(saveDz >= 1e-6 && saveDz <= 1000)) {
    log.sayf(2,
             "Problem of dz step (%f) where saving the field. Update it with previous dz space "
             "(%f)\n",
             space.saveDz, space.dz);
    space.saveDz = space.dz;
  }
  // The field grid's elevation step is the element pitch.
  probe.pitchY = probe.pitch;
  field.setLog(log);
  ErrorCode check = checkSettings(probe, space, beta, line);
  if (check == kSuccess) {
    check = checkSampledMapTarget(options, beta);
  }
  if (check != kSuccess) {
    return check;
  }
  try {
    // SVEA takes no workspace spectra, so nothing is reserved on this path.
    if (options.useSvea) {
      return runSvea(probe, space, options, field, beta, log, line);
    }
    // The free-field march transforms on its own extended grid, not in the workspace.
    if (!options.freeField && workspace.reserve(space.nbX, space.nbY, space.nbT) != kSuccess) {
      return reportPropagationMemory();
    }
    return runGasm(probe, space, options, field, beta, log, line, workspace.sourceSpectrum(),
                   workspace.workSpectrum());
  } catch (const std::bad_alloc&) {
    return reportPropagationMemory();
  }
}

} // namespace echo
