#pragma once

#include <cmath>
#include <cstdint>

#include "probe/FloatConstants.h"

namespace echo {

// Cosine of the raised-cosine phase 2π·i/(n − 1) of point i of an n-point window;
// the phase is formed in 32 bits, the cosine in 64 bits.
inline double windowCosine(std::int32_t i, std::int32_t n) {
  return std::cos(
      static_cast<double>(kTwoPiFloat * static_cast<float>(i) / static_cast<float>(n - 1)));
}

// Hanning window: 0 at both ends, 1 at the centre (n >= 2).
inline float hanningWindow(std::int32_t i, std::int32_t n) {
  return static_cast<float>((1.0 - windowCosine(i, n)) * 0.5);
}

// Hamming window with the 32-bit coefficients 0.54 and 0.46: 0.08 at both ends (n >= 2).
inline float hammingWindow(std::int32_t i, std::int32_t n) {
  return static_cast<float>(static_cast<double>(0.54f) -
                            static_cast<double>(0.46f) * windowCosine(i, n));
}

} // namespace echo
