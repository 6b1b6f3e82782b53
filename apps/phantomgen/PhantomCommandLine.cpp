/*
 * Reads phantomgen's command line into a PhantomRequest. The shared option reader handles --help,
 * unknown options and missing values first. After that, the settings file is required, numeric
 * values are range-checked, and the phantom type and beta shape are matched to canonical names,
 * ignoring case, blanks, dashes and underscores, with a closest-name hint when nothing matches.
 * --beta also needs --value, and at least one of --phantom or --beta must be given. Each refusal
 * prints one line and returns before the output file names are copied in.
 */
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "apps/common/ProgramOptions.h"
#include "apps/phantomgen/PhantomRequest.h"
#include "config/OptionSuggestion.h"

namespace echo {
namespace {

// Every option except --help takes a value, and this table also supplies the hint for an unknown
// option.
constexpr OptionSpec kOptions[] = {
    {"--setting", true},      {"--path", true},  {"--phantom", true}, {"--density", true},
    {"--scatterers", true},   {"--seed", true},  {"--beta", true},    {"--value", true},
    {"--nonlinearity", true}, {"--help", false},
};

// Phantom types of the library's generators, and the axial line of the PSF method.
const std::vector<std::string> kPhantomTypes = {"Random",   "Fetus", "Cyst", "Diagonal",
                                                "Vertical", "Grid",  "PSF",  "Axial"};
// Shape keywords of the nonlinear-parameter map.
const std::vector<std::string> kBetaShapes = {"Homogeneous", "Circle",   "Bubbles",  "Pipe",
                                              "Half Space",  "Diagonal", "Inclusion"};

// Names compare in lower case without blanks, dashes or underscores, so that
// "half-space" finds "Half Space".
std::string folded(const std::string& name) {
  // "Half Space" and "half-space" both fold to "halfspace".
  std::string key;
  for (const char c : name) {
    if (c != ' ' && c != '-' && c != '_') {
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return key;
}

std::string joined(const std::vector<std::string>& names) {
  // Comma-separated list, for example {"Cyst", "PSF"} gives "Cyst, PSF".
  std::string text;
  for (const std::string& name : names) {
    text += (text.empty() ? "" : ", ") + name;
  }
  return text;
}

// The canonical name, or an empty string after a one-line refusal.
std::string canonicalName(const std::string& given, const std::vector<std::string>& names,
                          const char* what) {
  std::vector<std::string> keys;
  for (const std::string& name : names) {
    // A match returns the listed spelling, so "VERTICAL" or "vertical" becomes "Vertical".
    if (folded(name) == folded(given)) {
      return name;
    }
    keys.push_back(folded(name));
  }
  // closestOption works on folded keys, so the loop below maps the folded match back to its
  // display name for the hint.
  const std::string closest = closestOption(folded(given), keys);
  std::string hint;
  for (const std::string& name : names) {
    if (!closest.empty() && folded(name) == closest) {
      hint = " (did you mean " + name + "?)";
    }
  }
  std::printf("Unknown %s %s%s; the %ss are %s\n", what, given.c_str(), hint.c_str(), what,
              joined(names).c_str());
  // No canonical name is empty, so callers treat an empty result as the refusal.
  return {};
}

bool readNumbers(const ProgramOptions& options, PhantomRequest& request) {
  double number = 0;
  if (const std::string* value = options.value("--density")) {
    // A density of 0 is refused here, whereas --value below accepts 0.
    if (!parseReal(*value, number) || !(number > 0)) {
      return refuseOptionValue("--density", "a positive number", *value);
    }
    request.density = static_cast<float>(number);
  }
  if (const std::string* value = options.value("--value")) {
    if (!parseReal(*value, number) || number < 0) {
      return refuseOptionValue("--value", "a coefficient of nonlinearity of 0 or more", *value);
    }
    request.betaValue = static_cast<float>(number);
  }
  if (const std::string* value = options.value("--seed")) {
    std::int32_t seed = 0;
    // The seed is parsed as int32 and checked to be non-negative, so seeds above INT32_MAX are
    // refused even though the field is unsigned.
    if (!parseWhole(*value, seed) || seed < 0) {
      return refuseOptionValue("--seed", "a whole number of 0 or more", *value);
    }
    request.seed = static_cast<unsigned>(seed);
  }
  return true;
}

} // namespace

PhantomVerdict readPhantomCommandLine(int argc, char** argv, PhantomRequest& request) {
  ProgramOptions options;
  switch (readProgramOptions(argc, argv, kOptions, "phantomgen", options)) {
  case OptionsVerdict::help:
    return PhantomVerdict::help;
  case OptionsVerdict::refused:
    return PhantomVerdict::refused;
  case OptionsVerdict::run:
    break;
  }
  const std::string* settings = options.value("--setting");
  // --setting wins when both are given, and --path is used only when --setting is absent.
  settings = settings != nullptr ? settings : options.value("--path");
  if (settings == nullptr) {
    std::printf("phantomgen needs the settings file: --setting save_settings.txt (phantomgen "
                "--help lists the options)\n");
    return PhantomVerdict::refused;
  }
  request.settingsFile = *settings;
  if (!readNumbers(options, request)) {
    return PhantomVerdict::refused;
  }
  if (const std::string* type = options.value("--phantom")) {
    request.phantomType = canonicalName(*type, kPhantomTypes, "phantom type");
    if (request.phantomType.empty()) {
      return PhantomVerdict::refused;
    }
  }
  if (const std::string* shape = options.value("--beta")) {
    request.betaShape = canonicalName(*shape, kBetaShapes, "beta shape");
    if (request.betaShape.empty()) {
      return PhantomVerdict::refused;
    }
    // The test is on presence, not on betaValue, because the default 0 is also a value the user
    // may give.
    if (!options.has("--value")) {
      std::printf("The option --beta needs --value, the coefficient of nonlinearity inside the "
                  "shape (3.5 around it)\n");
      return PhantomVerdict::refused;
    }
  }
  // This is reached only when neither --phantom nor --beta was given.
  if (request.phantomType.empty() && request.betaShape.empty()) {
    std::printf("Nothing to build: give --phantom TYPE, --beta SHAPE or both (phantomgen --help "
                "lists them)\n");
    return PhantomVerdict::refused;
  }
  // The output names are overwritten only when given, so the defaults "scatterers.bin" and
  // "beta.bin" stand otherwise.
  if (const std::string* file = options.value("--scatterers")) {
    request.scatterersFile = *file;
  }
  if (const std::string* file = options.value("--nonlinearity")) {
    request.betaFile = *file;
  }
  return PhantomVerdict::run;
}

} // namespace echo
