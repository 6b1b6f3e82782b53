// Phantom generator: the scatterer phantoms and nonlinear-parameter maps of
// the library, sized from a settings file and written in the files echosim reads.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "apps/phantomgen/HelpText.h"
#include "apps/phantomgen/PhantomFiles.h"
#include "apps/phantomgen/PhantomRequest.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"

namespace {

// Reads and validates the settings, then writes the scatterer file and then the beta map, each
// only when requested. The first failing step's code is returned, and the later steps are skipped.
echo::ErrorCode build(const echo::PhantomRequest& request) {
  echo::Probe probe;
  echo::Space space;
  echo::SimulationOptions options;
  echo::ErrorCode code = echo::readSettingsFile(request.settingsFile, probe, space, options);
  if (code == echo::kSettingsFileError) {
    // errno is copied at once, before printf can change it, so strerror describes the failed
    // settings read.
    const int error = errno;
    std::printf("Cannot open the settings file %s: %s\n", request.settingsFile.c_str(),
                std::strerror(error));
    return code;
  }
  // Any other read code skips validation and writing and is returned unchanged.
  if (code == echo::kSuccess) {
    code = echo::validateSettings(probe, space);
  }
  if (code == echo::kSuccess && !request.phantomType.empty()) {
    code = echo::writeScattererPhantom(request, probe, space);
  }
  if (code == echo::kSuccess && !request.betaShape.empty()) {
    code = echo::writeBetaPhantom(request, probe, space);
  }
  return code;
}

} // namespace

int main(int argc, char** argv) {
  echo::PhantomRequest request;
  switch (echo::readPhantomCommandLine(argc, argv, request)) {
  case echo::PhantomVerdict::help:
    std::printf("%s", echo::kPhantomgenHelp);
    return 0;
  case echo::PhantomVerdict::refused:
    return 1;
  case echo::PhantomVerdict::run:
    break;
  }
  // Every non-success code becomes exit status 1, the same status as a refusal.
  return build(request) == echo::kSuccess ? 0 : 1;
}
