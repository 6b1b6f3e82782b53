/*
 * Runs the PSF extraction path. It reads the debug, path, signal and image-name options and turns
 * the probe into a plain linear scan of one line per element. It then images reflectors on the
 * axis through computeRfLines and cuts the PSFs from the resulting image. Option or pulse setup
 * failures return before anything is computed.
 */
#include <cstdio>
#include <vector>

#include "config/AxisSetup.h"
#include "config/Displays.h"
#include "config/MessageLog.h"
#include "config/OptionHandlers.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "probe/TransmitPulse.h"
#include "psf/PsfExtraction.h"
#include "psf/PsfGridSettings.h"
#include "simulation/CommandLine.h"
#include "simulation/SimulationContext.h"

namespace echo {

// Six unit reflectors on the probe axis are imaged with the full nonlinear
// chain into one .nlrf image, from which six depth-dependent PSFs are cut.
ErrorCode SimulationContext::runPsfExtraction(int argc, char** argv) {
  constexpr std::int32_t kNbReflectors = 6;
  Probe& probe = *probe_;
  Space& space = *space_;
  SimulationOptions& options = *options_;
  // Verbosity starts at 0 and handleDebugOption runs after it, so the option's level is the one
  // that holds.
  log_->setLevel(0);
  ErrorCode result = handleDebugOption(argc, argv, *log_);
  if (result == kSuccess) {
    result = handlePathOption(argc, argv, probe, space, options);
  }
  if (result != kSuccess) {
    return result;
  }
  // One line per element, e.g. 128 elements give 128 lines; clearing the one-way and sectorial
  // flags makes computeRfLines run its plain line loop.
  probe.nbLines = probe.nbElements;
  options.doOneWayField = false;
  probe.sectorialScan = false;

  // Without a pulse every line of the reflector image would be silent.
  if (setupApodizationAndPulse(probe, options.savePrebeamformed) == kInvalidSettings &&
      findArgument(argv, "--signal_TX", argc) < 0) {
    return kInvalidSettings;
  }
  result = handleSignalOption(argc, argv, probe);
  if (result == kSuccess) {
    result = handleImageNameOption(argc, argv, options);
  }
  if (result != kSuccess) {
    return result;
  }
  setupAxes(space, probe);
  scatterers_->makeAxialLine(kNbReflectors, space.zMin, space.zMax);

  buildFileNames(probe, options, *nonlinearParameter_, *pressureField_, 0);
  printOptions(options);
  printProbe(probe);
  printSpace(space);
  std::printf("Start simulation\n");
  options.storeFullField = false;

  result = computeRfLines(0);
  if (result != kSuccess) {
    return result;
  }
  const PsfGridSettings settings = makePsfGridSettings(kNbReflectors, probe, space);
  std::vector<PointSpreadFunction> psfs(kNbReflectors);
  result = extractPsfs(settings, options.nlrfOutputPath, kNbReflectors, psfs, probe, space,
                       *scatterers_, *log_);
  // Space is released whatever extractPsfs returned, and its result is passed on.
  space.release();
  log_->say(1, "End of free the memory\n");
  return result;
}

} // namespace echo
