// Settings file "save_settings.txt": the reader, the checks of its values and,
// for settings that pass them, the axis set-up that every program runs next.
#include <cstddef>
#include <cstdint>

#include "config/AxisSetup.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  echo::Probe probe;
  echo::Space space;
  echo::SimulationOptions options;
  options.fieldFilesPath = "./";
  if (echo::readSettingsFile(file.hold(data, size), probe, space, options) == echo::kSuccess &&
      echo::validateSettings(probe, space) == echo::kSuccess) {
    echo::setupAxes(space, probe);
  }
  return 0;
}
