#include "medium/RandomDraws.h"

#include <cmath>
#include <cstdlib>

namespace echo {
namespace {

constexpr float kDrawMaximum = 32767.0f;

// The generators expect the 15-bit range 0...32767. Where rand() is wider
// (RAND_MAX = 2^31 - 1 on common C libraries) its high bits are kept, so that
// u stays in [0, 1] and the draws keep their uniform distribution.
int draw15Bits() {
  const long long value = std::rand();
  return static_cast<int>(value * 32768 / (static_cast<long long>(RAND_MAX) + 1));
}

} // namespace

float uniformDraw() { return static_cast<float>(draw15Bits()) / kDrawMaximum; }

float gaussianDraw() {
  float a = 0;
  while (a == 0) {
    a = static_cast<float>(draw15Bits()) / kDrawMaximum;
  }
  const int b = draw15Bits();
  const float phase = static_cast<float>(b) * 6.2832f / kDrawMaximum;
  const auto cosine = static_cast<float>(std::cos(static_cast<double>(phase)));
  const auto logarithm = static_cast<float>(std::log(static_cast<double>(a)));
  const auto radius = static_cast<float>(std::sqrt(static_cast<double>(-2.0f * logarithm)));
  return cosine * radius;
}

} // namespace echo
