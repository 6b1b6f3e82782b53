#include "simulation/GridSimulator.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <stdexcept>

#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/Text.h"
#include "probe/Apodization.h"
#include "probe/ScanGeometry.h"
#include "probe/TransmitPulse.h"

namespace echo {
namespace {

// Options that take the next argument as their value.
constexpr const char* kValueOptions[] = {
    "--dest_path", "--debug",       "--path",      "--apod_TX",    "--apod_RX",
    "--scatters",  "--scatterers",  "--signal_TX", "--image_name", "--nonlinearity",
    "--sectorial", "--phasedarray", "--i_line"};

[[noreturn]] void refuse(const char* message) { throw std::runtime_error(message); }

} // namespace

GridSimulator::GridSimulator(int argc, char** argv) : commandLine_(argc, argv) {
  setProbe(probe_);
  setPressureField(pressureField_);
  setSpace(space_);
  setNonlinearParameter(nonlinearParameter_);
  setLog(log_);
  setOptions(options_);
  setScatterers(scatterers_);
  construct();
}

void GridSimulator::construct() {
  options_.storeFullField = false;
  log_.setLevel(0);

  if (const char* option = commandLine_.firstOptionWithoutValue(
          kValueOptions, static_cast<int>(std::size(kValueOptions)))) {
    std::printf("The option %s needs a value\n", option);
    refuse("Options ERROR_MISSING_VALUE");
  }

  if (commandLine_.has("--dest_path")) {
    // An absolute directory is used as given; a relative one is taken from
    // the working directory.
    const std::string value = commandLine_.value("--dest_path");
    destinationPath_ = value.starts_with('/') ? value : "./" + value;
  } else {
    destinationPath_ = "./nlrf_file";
  }
  if (commandLine_.has("--debug")) {
    log_.setLevel(commandLine_.integerValue("--debug"));
  }

  readSettings();
  setupApodizationAndPulse(probe_, options_.savePrebeamformed);
  loadApodizationFiles();
  loadScatterers();
  loadTransmitSignal();
  if (commandLine_.has("--image_name")) {
    assignText(options_.imageName, commandLine_.value("--image_name"));
    std::printf("Output name : %s\n", options_.imageName.c_str());
  }
  loadNonlinearParameter();
  applyScanOptions();
  runnable_ = settingsStatus_ == 0 && scattererStatus_ == 0 && nonlinearStatus_ == 0;
}

void GridSimulator::readSettings() {
  if (commandLine_.has("--path")) {
    options_.fieldFilesPath = "./";
    settingsStatus_ = readSettingsFile(commandLine_.value("--path"), probe_, space_, options_);
    if (settingsStatus_ == kSettingsFileError) {
      std::printf("Error opening the settings files\n");
    }
    space_.saveDz = space_.dz;
  }
  if (!commandLine_.has("--path") || settingsStatus_ == kSettingsFileError) {
    refuse("Path ERROR_FILE_OPEN_SAVE");
  }
  if (validateSettings(probe_, space_) != kSuccess) {
    refuse("Settings ERROR_INVALID_VALUE");
  }
}

void GridSimulator::loadApodizationFiles() {
  if (!commandLine_.has("--apod_TX") || !commandLine_.has("--apod_RX")) {
    return;
  }
  const ErrorCode transmit = loadApodizationFile(probe_, false, commandLine_.value("--apod_TX"));
  if (transmit == kOpenFileError) {
    std::printf("Error opening the selected apodization file in transmission\n");
  }
  const ErrorCode receive = loadApodizationFile(probe_, true, commandLine_.value("--apod_RX"));
  if (receive == kOpenFileError) {
    std::printf("Error opening the selected apodization file in reception\n");
  }
  signalStatus_ =
      (transmit == kOpenFileError || receive == kOpenFileError) ? kOpenFileError : receive;
  if (signalStatus_ == kOpenFileError) {
    refuse("Apodization ERROR_OPEN_FILE");
  }
}

void GridSimulator::loadScatterers() {
  const char* option = commandLine_.has("--scatters") ? "--scatters" : "--scatterers";
  if (commandLine_.has(option)) {
    scattererStatus_ = 0;
    scattererStatus_ = scatterers_.importFile(commandLine_.value(option), space_);
    if (scattererStatus_ == kScattererFileError) {
      std::printf("Error opening the scatterer files\n");
    }
  }
  if (!commandLine_.has(option) || scattererStatus_ == kScattererFileError) {
    refuse("Scatters ERROR_OPEN_REFLECTOR_FILE");
  }
}

void GridSimulator::loadTransmitSignal() {
  if (commandLine_.has("--signal_TX")) {
    signalStatus_ = 0;
    signalStatus_ = loadTransmitSignalFile(probe_, commandLine_.value("--signal_TX"),
                                           probe_.transmitWindowName);
    if (signalStatus_ == kOpenFileError) {
      std::printf("Error opening the transmitted signal file\n");
    }
    transmitSignalFromFile_ = signalStatus_ == kSuccess;
  }
  if (signalStatus_ == kOpenFileError) {
    refuse("signal_TX ERROR_OPEN_FILE");
  }
}

void GridSimulator::loadNonlinearParameter() {
  if (!commandLine_.has("--nonlinearity")) {
    return;
  }
  nonlinearStatus_ = 0;
  const std::int32_t lateralPoints = std::max(probe_.nbLines, probe_.nbActiveElements);
  nonlinearParameter_.ensureDefault(2 * lateralPoints, probe_.pitch, space_.zMax);
  nonlinearStatus_ =
      nonlinearParameter_.loadFile(commandLine_.value("--nonlinearity"),
                                   static_cast<float>(lateralPoints) * probe_.pitch, space_.zMax);
  if (nonlinearStatus_ == kBetaFileError) {
    std::printf("Error opening the nonlinear files\n");
    refuse("Nonlinearity ERROR_OPEN_BETA_FILE");
  }
}

void GridSimulator::applyScanOptions() {
  if (commandLine_.has("--sectorial") || probe_.sectorialScan) {
    // The option's integer radius in millimetres replaces the stored one.
    const float radius =
        commandLine_.has("--sectorial")
            ? static_cast<float>(commandLine_.integerValue("--sectorial")) / 1000.0f
            : probe_.sectorialRadius;
    if (defineSectorialScan(probe_, radius) != kSuccess) {
      refuse("Sectorial ERROR_INVALID_RADIUS");
    }
  }
  if (commandLine_.has("--phasedarray")) {
    if (probe_.phasedArrayScan) {
      definePhasedArrayScan(probe_);
    }
    probe_.phasedArrayScan = true;
    probe_.phasedArrayAngle = static_cast<float>(commandLine_.integerValue("--phasedarray"));
    definePhasedArrayScan(probe_);
  }
  forcePlaneWaveFocus(probe_);
  definePhasedArrayScan(probe_);
}

} // namespace echo
