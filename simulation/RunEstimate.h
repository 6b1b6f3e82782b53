#pragma once

#include <cstddef>
#include <cstdint>

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;

// Bytes one line holds at its peak: the solver's field planes and spectra
// (GASM or SVEA), the per-plane peaks, the time-resolved field of the
// delay-and-sum reconstruction and the RF buffers of `nbSamples` samples.
// Propagation arrays count only when the line propagates.
std::size_t lineMemoryBytes(const Probe& probe, const Space& space,
                            const SimulationOptions& options, std::int32_t nbSamples);

// Seconds of one march step measured on this machine: one forward and one
// inverse 3-D transform of an Nx x Ny x Nt plane (planned as the solvers plan
// them), one pass over its spectrum and one over the plane, repeated for about
// a tenth of a second. Negative when the plane cannot be allocated or planned.
double measureMarchStepSeconds(const Space& space);

} // namespace echo
