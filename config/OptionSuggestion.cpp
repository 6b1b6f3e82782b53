/*
 * Finds the known option nearest a mistyped one by a case-insensitive edit distance on the names
 * with their leading dashes removed. A candidate is accepted within a length-based allowance, or
 * when the given stem begins it.
 */
#include "config/OptionSuggestion.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <limits>

namespace echo {
namespace {

bool same(char a, char b) {
  return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

// An empty or all-dash name gives an empty view, which closestOption treats as nothing to match.
std::string_view withoutDashes(std::string_view name) {
  const std::size_t first = name.find_first_not_of('-');
  return first == std::string_view::npos ? std::string_view{} : name.substr(first);
}

// Optimal string alignment distance: Levenshtein plus adjacent transpositions,
// so that "--nonlinaerity" is one edit from "--nonlinearity". Letter case is
// not counted: "--PATH" is the option "--path" typed with caps lock on.
std::size_t editDistance(std::string_view a, std::string_view b) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  std::vector<std::size_t> previous2(m + 1), previous(m + 1), current(m + 1);
  for (std::size_t j = 0; j <= m; ++j) {
    previous[j] = j;
  }
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = i;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
      current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1])) {
        current[j] = std::min(current[j], previous2[j - 2] + 1);
      }
    }
    // Rotates the rows: previous becomes the row just filled, previous2 the one before it, and the
    // oldest buffer becomes current, whose cells are all rewritten in the next pass.
    std::swap(previous2, previous);
    std::swap(previous, current);
  }
  return previous[m];
}

} // namespace

std::string closestOption(std::string_view given, const std::vector<std::string>& known) {
  const std::string_view stem = withoutDashes(given);
  if (stem.empty()) {
    return {};
  }
  std::size_t bestDistance = std::numeric_limits<std::size_t>::max();
  const std::string* best = nullptr;
  for (const std::string& candidate : known) {
    const std::string_view candidateStem = withoutDashes(candidate);
    // For example, a twelve-character stem allows 12/3 = 4 edits, clamped to 3, and "path" allows
    // 4/3 = 1.
    const std::size_t allowed = std::clamp<std::size_t>(candidateStem.size() / 3, 1, 3);
    std::size_t distance = editDistance(stem, candidateStem);
    // A prefix of at least three characters, such as "nonl" for "nonlinearity", is scored at the
    // allowance, so it qualifies but loses to any closer name.
    if (distance > allowed && stem.size() >= 3 && stem.size() < candidateStem.size() &&
        editDistance(stem, candidateStem.substr(0, stem.size())) == 0) {
      distance = allowed;
    }
    if (distance <= allowed && distance < bestDistance) {
      bestDistance = distance;
      best = &candidate;
    }
  }
  return best == nullptr ? std::string{} : *best;
}

} // namespace echo
