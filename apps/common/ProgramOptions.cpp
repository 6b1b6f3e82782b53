/*
 * Turns a command line into a ProgramOptions map checked against a table of OptionSpec entries,
 * and converts option text to numbers. readProgramOptions first scans every argument for --help,
 * ignoring case, so help wins even when other arguments are bad. Only then does it match each
 * argument in order, printing one refusal line for the first unknown argument or missing value and
 * stopping there. A valued option consumes the argument after it, and a flag is stored with an
 * empty string. parseReal and parseWhole reject empty, partial or out-of-range text, and
 * refuseOptionValue prints the matching refusal.
 */
#include "apps/common/ProgramOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include <strings.h>

namespace echo {
namespace {

std::string lowerCase(const char* text) {
  std::string lower(text);
  for (char& c : lower) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return lower;
}

void refuseUnknown(std::span<const OptionSpec> table, const char* program, const char* argument) {
  if (argument[0] != '-') {
    std::printf("Unexpected argument %s: %s takes options only (%s --help lists them)\n", argument,
                program, program);
    return;
  }
  // The argument is lower-cased before the closest-name search, so "--Seting" is searched as
  // "--seting".
  const std::string closest = closestKnownOption(lowerCase(argument), table);
  if (closest.empty()) {
    std::printf("Unknown option %s (%s --help lists the options)\n", argument, program);
  } else {
    std::printf("Unknown option %s (did you mean %s?)\n", argument, closest.c_str());
  }
}

// A value is the next argument, unless that is missing or is itself an option.
bool isValue(const char* argument) {
  // Only a leading "--" disqualifies an argument, so a negative number such as "-3" is still taken
  // as a value.
  return argument != nullptr && !(argument[0] == '-' && argument[1] == '-');
}

} // namespace

const std::string* ProgramOptions::value(const char* name) const {
  const auto found = values_.find(name);
  return found == values_.end() ? nullptr : &found->second;
}

OptionsVerdict readProgramOptions(int argc, char** argv, std::span<const OptionSpec> table,
                                  const char* program, ProgramOptions& options) {
  for (int i = 1; i < argc; ++i) {
    if (strcasecmp(argv[i], "--help") == 0) {
      return OptionsVerdict::help;
    }
  }
  for (int i = 1; i < argc; ++i) {
    const OptionSpec* option = findOption(argv[i], table, true);
    if (option == nullptr) {
      refuseUnknown(table, program, argv[i]);
      return OptionsVerdict::refused;
    }
    if (!option->takesValue) {
      options.add(option->name, {});
      continue;
    }
    if (!isValue(i + 1 < argc ? argv[i + 1] : nullptr)) {
      std::printf("The option %s needs a value\n", option->name);
      return OptionsVerdict::refused;
    }
    // add uses emplace, which leaves an existing key untouched, so "--seed 1 --seed 2" keeps 1.
    options.add(option->name, argv[++i]);
  }
  return OptionsVerdict::run;
}

bool parseReal(const std::string& text, double& value) {
  char* end = nullptr;
  // errno is cleared because strtod only sets it on failure (ERANGE on overflow), and a stale
  // value would reject good text.
  errno = 0;
  const double parsed = std::strtod(text.c_str(), &end);
  // The empty check is needed because strtod on "" leaves end at the terminator and yields 0 with
  // no error.
  if (text.empty() || *end != '\0' || errno != 0 || !std::isfinite(parsed)) {
    return false;
  }
  value = parsed;
  return true;
}

bool parseWhole(const std::string& text, std::int32_t& value) {
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  // long may be wider than 32 bits, so the range is checked here; "3000000000" is refused.
  if (text.empty() || *end != '\0' || errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) {
    return false;
  }
  value = static_cast<std::int32_t>(parsed);
  return true;
}

bool refuseOptionValue(const char* name, const char* what, const std::string& value) {
  std::printf("The option %s needs %s, not %s\n", name, what, value.c_str());
  return false;
}

} // namespace echo
