#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

struct LineSynthesis;

// Delay-and-sum channel data of line `line` from the stored one-way 3D+t
// field: the transmitted waveform at each selected scatterer's grid cell,
// placed at the time it reaches the scatterer and delayed by the receive travel
// time to each element, is added into the element's trace. A waveform that
// would run past the end of a trace is dropped whole; its samples before the
// first trace time are not recorded.
// kMissingFullField (message printed) when the field holds no time-resolved
// data, or fewer than two stored planes; kOutOfMemory when the waveform buffer
// cannot be allocated.
ErrorCode synthesizeDelayAndSum(const LineSynthesis& input, std::int32_t line,
                                float* channelBuffer);

} // namespace echo
