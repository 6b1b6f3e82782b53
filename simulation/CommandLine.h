#pragma once

#include <cstdint>
#include <string>

namespace echo {

// Index of the first argument equal to `option` without regard to ASCII
// letter case (the program name at index 0 takes part), or -1.
int findArgument(char** argv, const char* option, int argc);

// The grid program's view of its command line: options matched with
// findArgument, the value being the argument that follows the option.
class CommandLine {
public:
  CommandLine(int argc, char** argv) : argc_(argc), argv_(argv) {}

  int argc() const { return argc_; }
  char** argv() const { return argv_; }
  bool has(const char* option) const { return findArgument(argv_, option, argc_) >= 0; }
  // Value of a present option; empty when the option is absent or stands last.
  std::string value(const char* option) const;
  // Base-10 integer value as strtol converts it (no digits gives 0).
  std::int32_t integerValue(const char* option) const;
  // First option of the list that is present but has no value after it, or null.
  const char* firstOptionWithoutValue(const char* const* options, int count) const;

private:
  int argc_;
  char** argv_;
};

} // namespace echo
