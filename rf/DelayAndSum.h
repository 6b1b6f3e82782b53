#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

struct LineSynthesis;

// Delay-and-sum channel data of line `line` from the stored one-way 3D+t
// field: the transmitted waveform at each selected scatterer's grid cell,
// delayed by the round trip to each element, is added into the element's trace.
// kMissingFullField (message printed) when the field holds no time-resolved
// data, or fewer than two stored planes; kOutOfMemory when the waveform buffer
// cannot be allocated.
ErrorCode synthesizeDelayAndSum(const LineSynthesis& input, std::int32_t line,
                                float* channelBuffer);

} // namespace echo
