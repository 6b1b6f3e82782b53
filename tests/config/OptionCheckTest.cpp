/*
 * Checks commandLineProblem, which walks the arguments after the program name against a table of
 * known options and returns the text of the first problem found, or an empty string when every
 * argument is understood.
 */
#include "config/OptionCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace echo {
namespace {

// The second member tells whether the option takes a value; --pas takes none.
constexpr OptionSpec kKnown[] = {
    {"--path", true}, {"--debug", true}, {"--nonlinearity", true}, {"--pas", false}};

// Puts a program name first, so each case lists only its arguments; case is ignored unless the
// caller passes false.
std::string problem(std::vector<const char*> arguments, bool ignoreCase = true) {
  arguments.insert(arguments.begin(), "program");
  return commandLineProblem(static_cast<int>(arguments.size()), arguments.data(), kKnown,
                            ignoreCase);
}

// A value may begin with a dash when it is a negative number, but a known option right after one
// that needs a value counts as a missing value; unknown names and stray words get a suggestion
// when one is close.
TEST(CommandLineProblem, NamesTheFirstArgumentNotUnderstood) {
  const struct {
    std::vector<const char*> arguments;
    const char* expected;
  } cases[] = {
      {{}, ""},
      {{"--path", "s.txt", "--pas", "--debug", "-1"}, ""}, // a negative number is a value
      {{"--PATH", "s.txt"}, ""},
      {{"--bogus", "3"}, "Unknown option --bogus (see --help)"},
      {{"--path", "s.txt", "--nonlinarity", "beta.bin"},
       "Unknown option --nonlinarity (did you mean --nonlinearity?)"},
      {{"path", "s.txt"}, "Unexpected argument path (did you mean --path?)"},
      {{"--path", "s.txt", "extra"},
       "Unexpected argument extra (options start with --; see --help)"},
      {{"--path"}, "Missing value for option --path"},
      {{"--path", "--pas"}, "Missing value for option --path"}, // the next option is no path
      {{"--pas", "--debug"}, "Missing value for option --debug"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(problem(c.arguments), c.expected) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

TEST(CommandLineProblem, CaseMattersWhenAsked) {
  // With case counted, the capitals make an unknown option, yet the suggestion still finds the
  // lower-case name.
  EXPECT_EQ(problem({"--PATH", "s.txt"}, false), "Unknown option --PATH (did you mean --path?)");
}

} // namespace
} // namespace echo
