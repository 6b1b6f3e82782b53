/*
 * Builds the simulator from the command line in a fixed order: the owned components are handed to
 * the context, the command line is checked as a whole, then settings, apodization, scatterers,
 * transmitted signal, nonlinearity and scan geometry are read, and the run is prepared. Each step
 * either records a status or throws through refuse, so a finished constructor has read every file
 * named. Later loads use earlier results: scatterer import takes space_, nonlinearity takes probe_
 * and space_.zMax. runnable_ is true only when the settings, scatterer and nonlinear statuses are
 * all 0.
 */
#include "simulation/GridSimulator.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "config/FileAccess.h"
#include "config/OptionCheck.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/Text.h"
#include "probe/Apodization.h"
#include "probe/ScanGeometry.h"
#include "probe/TransmitPulse.h"

namespace echo {
namespace {

// Every option of the simulator, and whether it takes the next argument as
// its value. "--sectioral" is the spelling the usage text has long shown.
constexpr OptionSpec kOptions[] = {
    {"--help", false},      {"--check", false},       {"--pas", false},
    {"--path", true},       {"--scatterers", true},   {"--scatters", true},
    {"--i_line", true},     {"--nonlinearity", true}, {"--sectorial", true},
    {"--sectioral", true},  {"--phasedarray", true},  {"--signal_TX", true},
    {"--apod_TX", true},    {"--apod_RX", true},      {"--dest_path", true},
    {"--image_name", true}, {"--debug", true},        {"--free_field", false},
    {"--threads", true}};

// Options whose value is converted as strtol does: it must at least begin with
// a number, or the option would silently mean 0.
constexpr const char* kIntegerOptions[] = {"--i_line", "--sectorial", "--sectioral",
                                           "--phasedarray", "--threads"};

[[noreturn]] void refuse(const std::string& message) { throw std::runtime_error(message); }

} // namespace

// commandLine_ is declared after the components, so they exist before construct() reads anything
// into them.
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
  // Defaults that the options below may override; the log stays silent unless --debug is given.
  options_.storeFullField = false;
  log_.setLevel(0);

  // Nothing is read before the whole command line is understood.
  const std::string problem =
      commandLineProblem(commandLine_.argc(), commandLine_.argv(), kOptions, true);
  if (!problem.empty()) {
    refuse(problem);
  }
  // strtol only needs a leading number: "12abc" passes as 12, while "abc" or an empty value leaves
  // end at the start and is refused.
  for (const char* option : kIntegerOptions) {
    if (!commandLine_.has(option)) {
      continue;
    }
    const std::string value = commandLine_.value(option);
    char* end = nullptr;
    std::strtol(value.c_str(), &end, 10);
    if (end == value.c_str()) {
      refuse(std::string("Option ") + option + " takes a whole number, not " + value);
    }
  }

  if (commandLine_.has("--dest_path")) {
    // An absolute directory is used as given; a relative one is taken from
    // the working directory.
    const std::string value = commandLine_.value("--dest_path");
    // "out/run1" becomes "./out/run1"; "/data/run1" is kept as it is.
    destinationPath_ = value.starts_with('/') ? value : "./" + value;
  } else {
    destinationPath_ = "./nlrf_file";
  }
  if (commandLine_.has("--debug")) {
    // --debug is not among kIntegerOptions, so a non-numeric value quietly sets level 0.
    log_.setLevel(commandLine_.integerValue("--debug"));
  }

  readSettings();
  applyComputationOptions();
  // Runs after readSettings, since it uses savePrebeamformed and the probe read from the settings
  // file.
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
  // A check shows the directories that the run would create; the run creates them.
  prepareRun(!commandLine_.has("--check"));
  // signalStatus_ does not enter here; its open errors have already been refused.
  runnable_ = settingsStatus_ == 0 && scattererStatus_ == 0 && nonlinearStatus_ == 0;
}

void GridSimulator::applyComputationOptions() {
  options_.freeField = commandLine_.has("--free_field");
  if (commandLine_.has("--threads")) {
    // "--threads 0" is refused below; "--threads 4x" gives 4.
    options_.nbThreads = commandLine_.integerValue("--threads");
    if (options_.nbThreads < 1) {
      refuse("Option --threads takes a number of threads of at least 1, not " +
             commandLine_.value("--threads"));
    }
  }
}

void GridSimulator::readSettings() {
  if (commandLine_.has("--path")) {
    options_.fieldFilesPath = "./";
    settingsStatus_ = readSettingsFile(commandLine_.value("--path"), probe_, space_, options_);
    if (settingsStatus_ == kSettingsFileError) {
      std::printf("Error opening the settings files\n");
      sayWhyNotOpened(commandLine_.value("--path"));
    }
    // Keeps the grid step as read in saveDz.
    space_.saveDz = space_.dz;
  }
  // A missing --path and a settings file that cannot be opened end in the same refusal; any other
  // nonzero status is refused by the next check.
  if (!commandLine_.has("--path") || settingsStatus_ == kSettingsFileError) {
    refuse("Path ERROR_FILE_OPEN_SAVE");
  }
  if (settingsStatus_ != kSuccess || validateSettings(probe_, space_) != kSuccess) {
    refuse("Settings ERROR_INVALID_VALUE");
  }
}

void GridSimulator::loadApodizationFiles() {
  // Apodization files are read only as a pair; giving just one of them reads neither.
  if (!commandLine_.has("--apod_TX") || !commandLine_.has("--apod_RX")) {
    return;
  }
  const ErrorCode transmit = loadApodizationFile(probe_, false, commandLine_.value("--apod_TX"));
  if (transmit == kOpenFileError) {
    std::printf("Error opening the selected apodization file in transmission\n");
    sayWhyNotOpened(commandLine_.value("--apod_TX"));
  }
  const ErrorCode receive = loadApodizationFile(probe_, true, commandLine_.value("--apod_RX"));
  if (receive == kOpenFileError) {
    std::printf("Error opening the selected apodization file in reception\n");
    sayWhyNotOpened(commandLine_.value("--apod_RX"));
  }
  // Either open failure becomes the shared status; otherwise the status is the receive file's.
  signalStatus_ =
      (transmit == kOpenFileError || receive == kOpenFileError) ? kOpenFileError : receive;
  if (signalStatus_ == kOpenFileError) {
    refuse("Apodization ERROR_OPEN_FILE");
  }
}

void GridSimulator::loadScatterers() {
  // When both spellings are given, --scatters wins.
  const char* option = commandLine_.has("--scatters") ? "--scatters" : "--scatterers";
  if (commandLine_.has(option)) {
    scattererStatus_ = 0;
    scattererStatus_ = scatterers_.importFile(commandLine_.value(option), space_);
    if (scattererStatus_ == kScattererFileError) {
      std::printf("Error opening the scatterer files\n");
      sayWhyNotOpened(commandLine_.value(option));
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
      sayWhyNotOpened(commandLine_.value("--signal_TX"));
    }
    // Only a fully successful read replaces the synthesized pulse; any other status leaves the
    // per-line pulse.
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
  // With 128 lines and 64 active elements, lateralPoints is 128: the default map gets 256 lateral
  // points and the file is fitted to a width of 128 pitches down to zMax.
  const std::int32_t lateralPoints = std::max(probe_.nbLines, probe_.nbActiveElements);
  nonlinearParameter_.ensureDefault(2 * lateralPoints, probe_.pitch, space_.zMax);
  nonlinearStatus_ =
      nonlinearParameter_.loadFile(commandLine_.value("--nonlinearity"),
                                   static_cast<float>(lateralPoints) * probe_.pitch, space_.zMax);
  if (nonlinearStatus_ == kBetaFileError) {
    std::printf("Error opening the nonlinear files\n");
    sayWhyNotOpened(commandLine_.value("--nonlinearity"));
    refuse("Nonlinearity ERROR_OPEN_BETA_FILE");
  }
}

void GridSimulator::applyScanOptions() {
  // --sectorial is preferred when both spellings are given; a sectorial scan from the settings
  // file also passes, with its stored radius.
  const char* sectorial = commandLine_.has("--sectorial") ? "--sectorial" : "--sectioral";
  if (commandLine_.has(sectorial) || probe_.sectorialScan) {
    // The option's integer radius in millimetres replaces the stored one.
    const float radius = commandLine_.has(sectorial)
                             ? static_cast<float>(commandLine_.integerValue(sectorial)) / 1000.0f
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
    // The integer value is used as the angle without scaling.
    probe_.phasedArrayAngle = static_cast<float>(commandLine_.integerValue("--phasedarray"));
    definePhasedArrayScan(probe_);
  }
  // Both calls run for every scan type, whether or not any scan option was given.
  forcePlaneWaveFocus(probe_);
  definePhasedArrayScan(probe_);
}

std::string GridSimulator::lineFileName(std::int32_t index) const {
  char name[kMaxTextLength + 1];
  // Index 0 gives "<dest>/<name>_line001.nlrf"; a path longer than kMaxTextLength characters is
  // cut short by snprintf.
  std::snprintf(name, sizeof name, "%s/%s_line%03d.nlrf", destinationPath_.c_str(),
                options_.imageName.c_str(), index + 1);
  return name;
}

} // namespace echo
