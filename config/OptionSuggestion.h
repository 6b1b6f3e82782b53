#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace echo {

// The known option closest to a mistyped one, for a "did you mean" hint: the
// known name at the smallest edit distance (insertions, deletions,
// substitutions and swaps of neighbouring characters) when that distance is
// small for the name's length (one edit per three characters after the
// leading dashes, at least one and at most three; letter case is not
// counted), or the known name that the given one begins (three characters or
// more). Empty when nothing is close.
// Ties go to the earlier name in the list.
std::string closestOption(std::string_view given, const std::vector<std::string>& known);

} // namespace echo
