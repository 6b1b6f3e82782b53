#pragma once

#include <string>
#include <string_view>

namespace echo {

// Names and paths of the records hold at most this many characters.
inline constexpr std::size_t kMaxTextLength = 511;

// Copies a name or path, cut to the record's capacity.
inline void assignText(std::string& target, std::string_view value) {
  target.assign(value.substr(0, kMaxTextLength));
}

} // namespace echo
