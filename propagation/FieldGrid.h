#pragma once

#include <cstdint>

namespace echo {

// Largest i in [0, n) with value >= axis[i]; 0 when there is none.
std::int32_t lowerIndex(const float* axis, std::int32_t n, float value);

} // namespace echo
