/*
 * Looks up options by exact, letter-case-blind match against every argument, the program name
 * included; an option's value is the argument right after its first occurrence, so an option
 * standing last has no value, and integerValue of a missing value is strtol of an empty string,
 * that is 0.
 */
#include "simulation/CommandLine.h"

#include <cstdlib>
#include <strings.h>

namespace echo {

int findArgument(char** argv, const char* option, int argc) {
  for (int i = 0; i < argc; ++i) {
    if (strcasecmp(argv[i], option) == 0) {
      return i;
    }
  }
  return -1;
}

std::string CommandLine::value(const char* option) const {
  const int index = findArgument(argv_, option, argc_);
  // With argc_ 3 and the option at index 2, index + 1 is 3, so there is nothing to read and the
  // result is empty.
  if (index < 0 || index + 1 >= argc_) {
    return {};
  }
  return argv_[index + 1];
}

std::int32_t CommandLine::integerValue(const char* option) const {
  return static_cast<std::int32_t>(std::strtol(value(option).c_str(), nullptr, 10));
}

const char* CommandLine::firstOptionWithoutValue(const char* const* options, int count) const {
  for (int k = 0; k < count; ++k) {
    const int index = findArgument(argv_, options[k], argc_);
    // Only a present option with nothing after it is reported; absent options are passed over.
    if (index >= 0 && index + 1 >= argc_) {
      return options[k];
    }
  }
  return nullptr;
}

} // namespace echo
