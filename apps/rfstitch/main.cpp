// Line merging program: joins the per-line .nlrf files of an image into one
// file and optionally writes its B-mode pictures (MetaImage, PNG).
#include <cstdio>

#include "apps/rfstitch/HelpText.h"
#include "apps/rfstitch/PictureLayout.h"
#include "apps/rfstitch/RfstitchCommandLine.h"
#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/LineMerge.h"

namespace {

echo::ErrorCode merge(echo::RfstitchRequest& request, bool& outputFailed) {
  echo::Probe probe;
  echo::Space space;
  echo::SimulationOptions settings;
  echo::ErrorCode code =
      echo::readMergeSettings(request.merge.settingsFile, probe, space, settings);
  echo::ImageGeometry pngGeometry;
  if (code == echo::kSuccess && request.merge.writePng) {
    if (request.timeGainFromSettings) {
      request.merge.png.tgcDbPerCm = echo::twoWayAttenuationDbPerCm(probe);
    }
    code = echo::placePictureTraces(request, probe, space, settings, pngGeometry);
  }
  if (code == echo::kSuccess) {
    code = echo::mergeLineFiles(request.merge, settings, probe.nbLines, pngGeometry, &outputFailed);
  }
  return code;
}

} // namespace

int main(int argc, char** argv) {
  echo::RfstitchRequest request;
  echo::ErrorCode code = echo::kMissingSettingsOption;
  bool outputFailed = false;
  switch (echo::readRfstitchCommandLine(argc, argv, request)) {
  case echo::CommandLineVerdict::help:
    std::printf("%s%s", echo::kRfstitchUsage, echo::kRfstitchHelpMore);
    return 0;
  case echo::CommandLineVerdict::refused:
    return 1;
  case echo::CommandLineVerdict::missingSettings:
    break;
  case echo::CommandLineVerdict::run:
    code = merge(request, outputFailed);
    break;
  }
  if (code == echo::kSuccess) {
    return 0;
  }
  if (code == echo::kSettingsFileError) {
    std::printf("Error opening the settings files\n");
  } else if (code == echo::kNlrfFileError) {
    std::printf("Error opening the nlrf files\n");
  }
  // A file that could not be written has been named with its reason; the
  // usage text would only suggest a mistake on the command line.
  if (!outputFailed) {
    std::printf("%s", echo::kRfstitchUsage);
  }
  return 1;
}
