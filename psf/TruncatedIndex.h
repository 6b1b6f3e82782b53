#pragma once

#include <cstdint>

namespace echo {

// Truncation toward zero of a sample or line count computed in float; false
// (and `result` untouched) when the value is not a number or leaves int32,
// so that a corrupt header or absurd settings are refused, never overflowed.
inline bool truncateToInt32(float value, std::int32_t& result) {
  if (!(value > -2147483648.0f && value < 2147483648.0f)) {
    return false;
  }
  result = static_cast<std::int32_t>(value);
  return true;
}

} // namespace echo
