/*
 * Checks a command line against a table of known options and returns a one-line message for the
 * first argument it cannot accept. findOption does the lookup, and closestKnownOption passes the
 * table's names to closestOption for the hint.
 */
#include "config/OptionCheck.h"

#include <cstring>
#include <strings.h>
#include <vector>

#include "config/OptionSuggestion.h"

namespace echo {

const OptionSpec* findOption(const char* argument, std::span<const OptionSpec> known,
                             bool ignoreCase) {
  // Linear scan in table order; when names are duplicated, the first entry wins.
  for (const OptionSpec& option : known) {
    const int difference =
        ignoreCase ? strcasecmp(argument, option.name) : std::strcmp(argument, option.name);
    if (difference == 0) {
      return &option;
    }
  }
  return nullptr;
}

std::string closestKnownOption(std::string_view argument, std::span<const OptionSpec> known) {
  std::vector<std::string> names;
  for (const OptionSpec& option : known) {
    names.emplace_back(option.name);
  }
  return closestOption(argument, names);
}

namespace {

std::string notUnderstood(const char* argument, std::span<const OptionSpec> known) {
  // Only the first character is tested, so "-path" counts as an unknown option, not a stray
  // argument.
  const bool looksLikeOption = argument[0] == '-';
  std::string line =
      std::string(looksLikeOption ? "Unknown option " : "Unexpected argument ") + argument;
  const std::string closest = closestKnownOption(argument, known);
  if (!closest.empty()) {
    line += " (did you mean " + closest + "?)";
  } else if (!looksLikeOption) {
    line += " (options start with --; see --help)";
  } else {
    line += " (see --help)";
  }
  return line;
}

} // namespace

std::string commandLineProblem(int argc, const char* const* argv, std::span<const OptionSpec> known,
                               bool ignoreCase) {
  for (int i = 1; i < argc; ++i) {
    const OptionSpec* option = findOption(argv[i], known, ignoreCase);
    if (option == nullptr) {
      return notUnderstood(argv[i], known);
    }
    if (!option->takesValue) {
      continue;
    }
    // A value never starts with "--": that is the next option, and taking it
    // as a path or a number would hide the missing value.
    if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
      return std::string("Missing value for option ") + argv[i];
    }
    // Skips the value so that a value such as a path is never looked up as an option.
    ++i;
  }
  return {};
}

} // namespace echo
