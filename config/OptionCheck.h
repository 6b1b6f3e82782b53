#pragma once

#include <span>
#include <string>
#include <string_view>

namespace echo {

// One option a program understands: its name and whether the argument after
// it is its value.
struct OptionSpec {
  const char* name;
  bool takesValue;
};

// The first thing on a command line (program name at index 0, not checked)
// that the program does not understand, as one line of text naming it, or ""
// when the whole line is understood: an unknown option or a stray argument
// (with the closest known option when one is close), or an option that needs a
// value but stands last or is followed by another option (an argument
// starting with "--"). Options are compared without regard to ASCII letter
// case when `ignoreCase` is set.
// The option named `argument`, or null when the program has none of that name.
const OptionSpec* findOption(const char* argument, std::span<const OptionSpec> known,
                             bool ignoreCase);

// The known option closest to `argument` (see closestOption), "" when none is close.
std::string closestKnownOption(std::string_view argument, std::span<const OptionSpec> known);

std::string commandLineProblem(int argc, const char* const* argv, std::span<const OptionSpec> known,
                               bool ignoreCase);

} // namespace echo
