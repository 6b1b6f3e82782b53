/*
 * Turns the argument list into an RfstitchRequest in three stages. readProgramOptions checks every
 * argument against kOptions. readPictureValues then parses and range-checks the four picture
 * options. Last come the flags, the destination and the settings file. A bad picture value is
 * refused before the settings file is looked for, so it wins over missing settings. Picture
 * options given without --png only print a note and the run goes on.
 */
#include "apps/rfstitch/RfstitchCommandLine.h"

#include <cstdio>
#include <string>

#include <strings.h>

#include "apps/common/ProgramOptions.h"

namespace echo {
namespace {

// The flag says whether the option takes a value: the ones marked false are read with has(), the
// others with value().
constexpr OptionSpec kOptions[] = {
    {"--setting", true}, {"--path", true},      {"--dest_path", true},
    {"--mhd", false},    {"--png", false},      {"--dynamic-range", true},
    {"--tgc", true},     {"--sectorial", true}, {"--phasedarray", true},
    {"--debug", false},  {"--help", false},
};

// Options that only shape the PNG picture.
constexpr const char* kPngOptions[] = {"--dynamic-range", "--tgc", "--sectorial", "--phasedarray"};

bool readPictureValues(const ProgramOptions& options, RfstitchRequest& request) {
  if (const std::string* value = options.value("--dynamic-range")) {
    double decibels = 0;
    // Written as !(decibels > 0) so that NaN is refused too, which decibels <= 0 would let
    // through.
    if (!parseReal(*value, decibels) || !(decibels > 0)) {
      return refuseOptionValue("--dynamic-range", "a positive number of decibels", *value);
    }
    request.merge.png.dynamicRangeDb = static_cast<float>(decibels);
  }
  if (const std::string* value = options.value("--tgc")) {
    double gain = 0;
    // "auto", in any case such as "AUTO", leaves tgcDbPerCm untouched; main fills it from the
    // settings' attenuation, but only when --png is given. Any parsed real is accepted as a gain,
    // zero and negative included.
    if (strcasecmp(value->c_str(), "auto") == 0) {
      request.timeGainFromSettings = true;
    } else if (parseReal(*value, gain)) {
      request.merge.png.tgcDbPerCm = static_cast<float>(gain);
    } else {
      return refuseOptionValue("--tgc", "a gain in dB/cm or auto", *value);
    }
  }
  if (const std::string* value = options.value("--sectorial")) {
    std::int32_t radius = 0;
    // The radius must be positive, while --phasedarray below accepts any whole angle, zero and
    // negative included.
    if (!parseWhole(*value, radius) || radius <= 0) {
      return refuseOptionValue("--sectorial", "a radius in whole millimetres", *value);
    }
    request.sectorialRadiusMm = radius;
  }
  if (const std::string* value = options.value("--phasedarray")) {
    std::int32_t angle = 0;
    if (!parseWhole(*value, angle)) {
      return refuseOptionValue("--phasedarray", "an angle in whole degrees", *value);
    }
    request.phasedArrayAngleDeg = angle;
  }
  return true;
}

} // namespace

CommandLineVerdict readRfstitchCommandLine(int argc, char** argv, RfstitchRequest& request) {
  ProgramOptions options;
  switch (readProgramOptions(argc, argv, kOptions, "rfstitch", options)) {
  case OptionsVerdict::help:
    return CommandLineVerdict::help;
  case OptionsVerdict::refused:
    return CommandLineVerdict::refused;
  case OptionsVerdict::run:
    break;
  }
  if (!readPictureValues(options, request)) {
    return CommandLineVerdict::refused;
  }
  request.merge.debug = options.has("--debug");
  request.merge.writePicture = options.has("--mhd");
  request.merge.writePng = options.has("--png");
  if (const std::string* destination = options.value("--dest_path")) {
    // Appends a separator so the destination works as a directory prefix: "out" becomes "out/",
    // and "out/" becomes "out//".
    request.merge.destination = *destination + "/";
  }
  // --setting, or --path when --setting is absent.
  const std::string* settings = options.value("--setting");
  settings = settings != nullptr ? settings : options.value("--path");
  if (settings == nullptr) {
    return CommandLineVerdict::missingSettings;
  }
  request.merge.settingsFile = *settings;
  bool pngOptionGiven = false;
  // Only reports: no option is refused for lacking --png, and their values stay in the request.
  for (const char* name : kPngOptions) {
    pngOptionGiven = pngOptionGiven || options.has(name);
  }
  if (pngOptionGiven && !request.merge.writePng) {
    std::printf("Note: --dynamic-range, --tgc, --sectorial and --phasedarray shape the PNG "
                "picture, which --png asks for\n");
  }
  return CommandLineVerdict::run;
}

} // namespace echo
