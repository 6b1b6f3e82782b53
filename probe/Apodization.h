#pragma once

#include <string>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;

// Named element window ("Hanning", "Hamming", "Cosine", "Sine", else rectangular)
// into apodizationRx (receive) or apodizationTx; sets nbRfChannels.
ErrorCode apodizationByName(Probe& probe, bool receive, const std::string& name,
                            bool keepPerElement);
// Weight file: int32 K then K float32; 404 unreadable or truncated, 300 wrong count.
ErrorCode loadApodizationFile(Probe& probe, bool receive, const std::string& path);

} // namespace echo
