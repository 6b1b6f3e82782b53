#pragma once

#include <cstdint>

namespace echo {

// Envelope of an RF trace from pairs of samples a quarter period apart: the
// larger magnitude plus half the smaller. The last `lag` samples get 0; a lag
// of nbSamples or more, or a negative lag, gives an envelope of zeros.
void quarterPeriodEnvelope(const float* rf, float* envelope, std::int32_t nbSamples,
                           std::int32_t lag);

} // namespace echo
