#pragma once

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;

// Refuses settings values that the axis set-up, the propagation or the RF
// synthesis cannot work with or cannot give a sound result from: grid sizes,
// counts, frequencies and lengths that are not positive, a sampling frequency
// at or below twice the second harmonic (4 f0), an x grid narrower than the
// active aperture, a depth step beyond the imaged depth range. The first such
// value, in the order of the settings lines, is printed with its line number,
// label, value and what is needed. Returns 0 or 406.
ErrorCode validateSettings(const Probe& probe, const Space& space);

} // namespace echo
