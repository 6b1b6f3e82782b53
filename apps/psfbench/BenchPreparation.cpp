/*
 * Checks the psfbench inputs before any PSF work starts. The settings are read silently only to
 * learn the image name, and if they cannot be read, preparation reports success and leaves that
 * failure to the bench run. The two fixed input files are then checked in turn, and after them the
 * directory of the RF image under nlrf_file. Each failure is printed after the title with its
 * reason and returned as its error code.
 */
#include "BenchPreparation.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "config/FileAccess.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "psf/PsfBench.h"

namespace echo {
namespace {

// A run refused before it starts prints the driver's title too, so that every
// run's output begins the same way.
ErrorCode refuseInput(const char* file, const char* role, const std::string& reason,
                      ErrorCode code) {
  std::printf("%sCannot open %s, %s: %s\n", kPsfBenchTitle, file, role, reason.c_str());
  return code;
}

} // namespace

ErrorCode prepareBenchRun() {
  Probe probe;
  Space space;
  SimulationOptions options;
  if (readSettingsFile("save_settings.txt", probe, space, options, SettingsReport::silent) !=
      kSuccess) {
    return kSuccess;
  }
  if (const std::string reason = openFailureReason("phantom_img_8frames_psf.nlrf");
      !reason.empty()) {
    return refuseInput("phantom_img_8frames_psf.nlrf",
                       "the image of eight axial reflectors the PSFs are cut from", reason,
                       kNlrfFileError);
  }
  if (const std::string reason = openFailureReason("cyst_scatterers.bin"); !reason.empty()) {
    return refuseInput("cyst_scatterers.bin", "the scatterers spread over the PSF zones", reason,
                       kScattererFileError);
  }
  const std::string image = "nlrf_file/" + options.imageName + ".nlrf";
  // parent_path of "nlrf_file/IMG.nlrf" is "nlrf_file", while an image name holding a slash, such
  // as "a/b", gives "nlrf_file/a".
  const std::string directory = std::filesystem::path(image).parent_path().string();
  if (const std::string reason = prepareOutputDirectory(directory, true); !reason.empty()) {
    std::printf("%sCannot write the RF image (%s) into %s: %s\n", kPsfBenchTitle, image.c_str(),
                directory.c_str(), reason.c_str());
    return kNlrfFileError;
  }
  return kSuccess;
}

} // namespace echo
