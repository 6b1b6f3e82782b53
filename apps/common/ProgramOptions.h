#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <utility>

#include "config/OptionCheck.h"

namespace echo {

enum class OptionsVerdict {
  run,     // every argument understood
  help,    // --help given (anywhere): print the help and stop
  refused, // a one-line refusal was printed
};

// The options found on a command line. For an option given twice the first
// occurrence counts, as in the simulator's own option lookups.
class ProgramOptions {
public:
  bool has(const char* name) const { return values_.count(name) != 0; }
  // Value of a valued option, or null when the option is absent.
  const std::string* value(const char* name) const;
  void add(const char* name, std::string value) { values_.emplace(name, std::move(value)); }

private:
  std::map<std::string, std::string> values_;
};

// Reads every argument after the program name against the table, whose names
// match without regard to ASCII case. Refused,
// with one line and before anything else happens: an unknown option (with
// the closest known option when there is one), an argument that is not an
// option, and an option without its value (missing, or another "--" option
// in its place).
OptionsVerdict readProgramOptions(int argc, char** argv, std::span<const OptionSpec> table,
                                  const char* program, ProgramOptions& options);

// Whole text conversions: the entire text must be a finite real / a base-10
// integer that fits 32 bits.
bool parseReal(const std::string& text, double& value);
bool parseWhole(const std::string& text, std::int32_t& value);

// Prints "The option <name> needs <what>, not <value>" and returns false.
bool refuseOptionValue(const char* name, const char* what, const std::string& value);

} // namespace echo
