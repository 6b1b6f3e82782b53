#include "io/Envelope.h"

#include <cmath>

namespace echo {

void quarterPeriodEnvelope(const float* rf, float* envelope, std::int32_t nbSamples,
                           std::int32_t lag) {
  // A negative lag would pair samples before the trace: no envelope then.
  const std::int32_t paired = lag < 0 || lag >= nbSamples ? 0 : nbSamples - lag;
  for (std::int32_t n = 0; n < paired; ++n) {
    const float a = std::fabs(rf[n + lag]);
    const float b = std::fabs(rf[n]);
    envelope[n] = a > b ? a + 0.5f * b : b + 0.5f * a;
  }
  for (std::int32_t n = paired; n < nbSamples; ++n) {
    envelope[n] = 0.0f;
  }
}

} // namespace echo
