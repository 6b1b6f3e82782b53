#include "config/OptionHandlers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/FileAccess.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/Text.h"
#include "medium/NonlinearParameter.h"
#include "probe/TransmitPulse.h"
#include "propagation/PressureField.h"

namespace echo {

namespace {

// Calls `apply(value)` for every occurrence of `option` in order and stops at
// the first non-zero result. An occurrence without a following value is
// refused with 406.
template <class Apply>
ErrorCode forEachOption(int argc, const char* const* argv, const char* option, Apply apply) {
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], option) != 0) {
      continue;
    }
    if (i + 1 >= argc) {
      std::printf("Missing value for option %s\n", option);
      return kInvalidSettings;
    }
    const ErrorCode result = apply(argv[i + 1]);
    if (result != kSuccess) {
      return result;
    }
  }
  return kSuccess;
}

} // namespace

ErrorCode handleDebugOption(int argc, const char* const* argv, MessageLog& log) {
  // The value is read as strtol reads it, as the grid program's own --debug
  // is: "2x" is 2 and a value without digits is 0.
  return forEachOption(argc, argv, "--debug", [&](const char* value) {
    log.setLevel(static_cast<std::int32_t>(std::strtol(value, nullptr, 10)));
    return kSuccess;
  });
}

ErrorCode handlePathOption(int argc, const char* const* argv, Probe& probe, Space& space,
                           SimulationOptions& options) {
  assignText(options.fieldFilesPath, "./");
  ErrorCode result = kMissingSettingsOption;
  const ErrorCode scan = forEachOption(argc, argv, "--path", [&](const char* value) {
    result = readSettingsFile(value, probe, space, options);
    if (result == kSettingsFileError) {
      std::printf("Error opening the settings files\n");
      sayWhyNotOpened(value);
      return result;
    }
    space.saveDz = space.dz;
    return kSuccess;
  });
  if (scan != kSuccess) {
    return scan;
  }
  // The values that stand after the last file are those the run will use.
  if (result == kSuccess) {
    result = validateSettings(probe, space);
  }
  return result;
}

ErrorCode handleSignalOption(int argc, const char* const* argv, Probe& probe) {
  return forEachOption(argc, argv, "--signal_TX", [&](const char* value) {
    const std::string windowName = probe.transmitWindowName;
    const ErrorCode result = loadTransmitSignalFile(probe, value, windowName);
    if (result == kOpenFileError) {
      std::printf("Error opening the transmitted signal file\n");
      sayWhyNotOpened(value);
    }
    return result;
  });
}

ErrorCode handleImageNameOption(int argc, const char* const* argv, SimulationOptions& options) {
  return forEachOption(argc, argv, "--image_name", [&](const char* value) {
    assignText(options.imageName, value);
    return kSuccess;
  });
}

void buildFileNames(const Probe& probe, SimulationOptions& options,
                    NonlinearParameter& nonlinearParameter, PressureField& pressureField,
                    std::int32_t line) {
  const std::string& directory = options.fieldFilesPath;
  if (options.doOneWayField) {
    assignText(pressureField.filePath, directory + "/" + options.fieldFileName + ".bin");
    assignText(nonlinearParameter.betaPlaneFile, directory + "/beta.bin");
  } else {
    // Parallel lines through a homogeneous medium see the same transmitted
    // field, computed once and stored as file 0.
    const bool sharedField = nonlinearParameter.isHomogeneous() && !probe.phasedArrayScan;
    char index[16];
    std::snprintf(index, sizeof index, "%03d", sharedField ? 0 : line);
    assignText(pressureField.filePath, directory + "/field_" + index + ".bin");
    assignText(nonlinearParameter.betaPlaneFile, directory + "/beta_" + index + ".bin");
  }
  assignText(options.nlrfOutputPath, "nlrf_file/" + options.imageName + ".nlrf");
}

} // namespace echo
