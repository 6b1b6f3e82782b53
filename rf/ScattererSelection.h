#pragma once

#include <cstdint>

namespace echo {

struct LineSynthesis;

// Writes the lateral window of line `line` (first, last, count of the
// contiguous run of x-sorted scatterers under the grid's x span) and the
// selection list of the scatterers that contribute to it: every scatterer for
// a diverging wave, those near the steered line (angle theta) for a phased
// array, the window otherwise. The selection list must hold count entries.
void selectScatterers(const LineSynthesis& input, std::int32_t line, float theta);

} // namespace echo
