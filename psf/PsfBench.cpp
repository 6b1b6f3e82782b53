/*
 * Runs the PSF test pipeline in a fixed order: settings are read and validated, the PSF grid is
 * derived and checked, the PSFs are extracted from the reflector image, the zone records are laid
 * out, scatterers are imported, weighted and projected onto the zone maps, and the maps are
 * convolved into zone images that are summed into the output image. The first step that fails ends
 * the run with its own error code.
 */
#include "psf/PsfBench.h"

#include <cstdio>
#include <vector>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "psf/ImageAssembly.h"
#include "psf/PsfExtraction.h"
#include "psf/PsfZones.h"
#include "psf/ScattererProjection.h"
#include "psf/ZoneConvolution.h"

namespace echo {
namespace {

// Eight PSFs; this one count sizes the three record vectors and is passed to the extraction.
constexpr std::int32_t kNbPsf = 8;
constexpr const char* kSettingsFile = "save_settings.txt";
constexpr const char* kPsfImageFile = "phantom_img_8frames_psf.nlrf";
constexpr const char* kScattererFile = "cyst_scatterers.bin";

} // namespace

int runPsfBench() {
  std::printf("%s", kPsfBenchTitle);
  Probe probe;
  Space space;
  Scatterers scatterers;
  SimulationOptions options;
  MessageLog log;
  // At level 0, placeOnCommonGrid writes none of its test_psf_interp debug files, which it saves
  // only above level 2.
  log.setLevel(0);

  log.say(3, "Reading save_settings.txt...");
  if (readSettingsFile(kSettingsFile, probe, space, options) != kSuccess) {
    std::printf("error opening the save_settings.txt file\n");
    return kSettingsFileError;
  }
  if (const ErrorCode valid = validateSettings(probe, space); valid != kSuccess) {
    return valid;
  }
  log.say(3, "ok\n");
  log.sayf(3, "profondeur min %f\n", space.zMin);

  PsfGridSettings settings = makePsfGridSettings(kNbPsf, probe, space);
  if (const ErrorCode grid = checkPsfGrid(settings); grid != kSuccess) {
    return grid;
  }
  log.say(3, "Initialization of PSF finished\n");

  std::vector<PointSpreadFunction> psfs(kNbPsf);
  std::vector<PointSpreadFunction> zoneMaps(kNbPsf);
  std::vector<PointSpreadFunction> zoneImages(kNbPsf);
  if (const ErrorCode extracted =
          extractPsfs(settings, kPsfImageFile, kNbPsf, psfs, probe, space, scatterers, log);
      extracted != kSuccess) {
    return extracted;
  }
  // Zone maps and zone images are laid out by the same call on the same settings, so map i and
  // image i describe the same depth zone.
  setupPsfZones(zoneMaps, settings);
  setupPsfZones(zoneImages, settings);

  if (const ErrorCode imported = scatterers.importFile(kScattererFile, space);
      imported != kSuccess) {
    std::printf("Error reading the scatterer file %s\n", kScattererFile);
    return imported;
  }
  const std::vector<float> weights = computeZoneWeights(zoneMaps, settings, log);
  projectScatterers(zoneMaps, settings, psfs, scatterers, weights, log);
  if (const ErrorCode convolved = convolveZones(zoneMaps, psfs, zoneImages);
      convolved != kSuccess) {
    std::printf("Not enough memory to convolve the zone maps with their PSFs\n");
    return convolved;
  }

  // The writer names the file and the reason when the image cannot be written.
  return assembleImage(zoneImages, settings, psfs, probe, space, options);
}

} // namespace echo
