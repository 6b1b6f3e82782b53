#pragma once

// The settings of the fuzz targets that read .nlrf images: the settings
// fuzzer's linear-scan seed, read once.

#include <cstdio>
#include <cstdlib>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"

namespace echo::fuzz {

struct FixedSettings {
  Probe probe;
  Space space;
  SimulationOptions options;
};

inline const FixedSettings& fixedSettings() {
  static const FixedSettings settings = [] {
    FixedSettings read;
    read.options.fieldFilesPath = "./";
    if (readSettingsFile(ECHOSIM_FUZZ_SETTINGS, read.probe, read.space, read.options) != kSuccess) {
      std::fprintf(stderr, "cannot read the settings %s\n", ECHOSIM_FUZZ_SETTINGS);
      std::abort();
    }
    return read;
  }();
  return settings;
}

} // namespace echo::fuzz
