/*
 * Checks closestOption, which picks the known option name nearest to a mistyped one, or returns an
 * empty string when none is close enough.
 */
#include "config/OptionSuggestion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace echo {
namespace {

struct SuggestionCase {
  const char* given;
  const char* expected;
};

// Parameterised over the cases below, each compared against the same list of known names.
class ClosestOption : public ::testing::TestWithParam<SuggestionCase> {};

TEST_P(ClosestOption, NamesTheNearKnownOptionOrNothing) {
  const std::vector<std::string> known = {"--path",      "--debug",        "--signal_TX",
                                          "--sectorial", "--nonlinearity", "--pas",
                                          "--dest_path", "--image_name",   "--help"};
  EXPECT_EQ(closestOption(GetParam().given, known), GetParam().expected) << GetParam().given;
}

// Close means one edit away (a deletion, an insertion, a swap of neighbours, one dash short), a
// difference of case only, or the start of a known name such as --dest or --sig; --bogus, --xyz, a
// bare -- and an empty name match nothing.
INSTANTIATE_TEST_SUITE_P(
    Typos, ClosestOption,
    ::testing::Values(SuggestionCase{"--nonlinarity", "--nonlinearity"},  // one deletion
                      SuggestionCase{"--nonlinaerity", "--nonlinearity"}, // swapped neighbours
                      SuggestionCase{"--sectoral", "--sectorial"},
                      SuggestionCase{"-path", "--path"}, // one dash short
                      SuggestionCase{"--Path", "--path"},
                      SuggestionCase{"--NONLINEARITY", "--nonlinearity"}, // case is not counted
                      SuggestionCase{"--dest", "--dest_path"},            // a beginning
                      SuggestionCase{"--sig", "--signal_TX"},
                      SuggestionCase{"--bogus", ""}, // nothing close
                      SuggestionCase{"--xyz", ""}, SuggestionCase{"--", ""},
                      SuggestionCase{"", ""}));

TEST(ClosestOptionTies, GoToTheEarlierKnownName) {
  // Both names are one substitution away, so the earlier one in the list wins; an empty list gives
  // an empty string.
  EXPECT_EQ(closestOption("--ab", {"--aa", "--bb"}), "--aa");
  EXPECT_EQ(closestOption("--ab", {}), "");
}

} // namespace
} // namespace echo
