#pragma once

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;

// Refuses settings values that the axis set-up, the propagation or the RF
// synthesis cannot work with (grid sizes, counts, frequencies, lengths). The
// first such value, in the order of the settings lines, is printed with its
// line number, label and value. Returns 0 or 406.
ErrorCode validateSettings(const Probe& probe, const Space& space);

} // namespace echo
