#pragma once

namespace echo {

struct Probe;
struct Space;

// Derives, in single precision, the element positions, the line positions, the
// x, z and t axes of the grid and the RF line length nbSamples from the
// settings. Every call replaces the arrays with fresh ones.
void setupAxes(Space& space, Probe& probe);

} // namespace echo
