// Line merging program: joins the per-line .nlrf files of an image into one
// file and optionally writes its B-mode picture.
#include <cstdio>

#include "config/ErrorCode.h"
#include "io/LineMerge.h"
#include "simulation/CommandLine.h"

namespace {

constexpr const char* kUsage =
    "Executable file to merge the produced RF lines. The excutable file must be located at the "
    "same place as echosim.\n\nThe executable has to be launch with :\n./rfstitch --setting "
    "setting_file [option]\n\n  --setting setting_file: this option is neccessary to indicate "
    "where the setting file is save\nAn optionnal argument is defined by: \n\n  --debug: put on "
    "the debug mode and display outputs in the console\n\n";

// --setting (or --path when --setting is absent) is required; it and
// --dest_path take the following argument as their value.
echo::ErrorCode readOptions(const echo::CommandLine& commandLine, echo::LineMergeOptions& options) {
  options.debug = commandLine.has("--debug");
  options.writePicture = commandLine.has("--mhd");
  const char* settingsOption = commandLine.has("--setting") ? "--setting" : "--path";
  if (!commandLine.has(settingsOption)) {
    return echo::kMissingSettingsOption;
  }
  const char* const valued[] = {settingsOption, "--dest_path"};
  if (const char* missing = commandLine.firstOptionWithoutValue(valued, 2)) {
    std::printf("The option %s needs a value\n", missing);
    return echo::kMissingSettingsOption;
  }
  options.settingsFile = commandLine.value(settingsOption);
  if (commandLine.has("--dest_path")) {
    options.destination = commandLine.value("--dest_path") + "/";
  }
  return echo::kSuccess;
}

} // namespace

int main(int argc, char** argv) {
  echo::LineMergeOptions options;
  echo::ErrorCode code = readOptions(echo::CommandLine(argc, argv), options);
  if (code == echo::kSuccess) {
    code = echo::mergeLineFiles(options);
  }
  if (code == echo::kSuccess) {
    return 0;
  }
  if (code == echo::kSettingsFileError) {
    std::printf("Error opening the settings files\n");
  } else if (code == echo::kNlrfFileError) {
    std::printf("Error opening the nlrf files\n");
  }
  std::printf("%s", kUsage);
  return 1;
}
