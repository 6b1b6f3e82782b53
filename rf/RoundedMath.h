#pragma once

#include <cmath>

namespace echo {

// The RF synthesis works in 32-bit floats, but its square roots, exponentials
// and trigonometric functions are evaluated in 64 bits and rounded to the
// 32-bit value that is stored.

inline float sqrtRounded(float value) {
  return static_cast<float>(std::sqrt(static_cast<double>(value)));
}

inline float expRounded(float value) {
  return static_cast<float>(std::exp(static_cast<double>(value)));
}

inline float sinRounded(float angle) {
  return static_cast<float>(std::sin(static_cast<double>(angle)));
}

inline float cosRounded(float angle) {
  return static_cast<float>(std::cos(static_cast<double>(angle)));
}

} // namespace echo
