#pragma once

#include <cstdint>
#include <vector>

namespace echo {

struct Probe;

// Pressure p0(x, y, t) of the current transmit event on the probe face (z = 0),
// on the field grid: every active element under a grid column radiates the
// transmitted pulse, weighted by its transmit apodization and the initial
// pressure, delayed for the transmit focus and, over the element height, for
// the elevation lens. Fills the three field-grid axes, writes the Nx * Ny * Nt
// plane `field` ((ix, iy, it) at (ix * Ny + iy) * Nt + it) and sets
// probe.sourceStartIndex, the common start sample of the emission. Samples that
// fall outside the time window are left out and reported once on the console.
void defineSourcePlane(std::vector<float>& x, std::vector<float>& y, std::vector<float>& t,
                       std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, double* field,
                       Probe& probe);

} // namespace echo
