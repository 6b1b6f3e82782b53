#pragma once

#include <cstddef>
#include <cstdint>

namespace echo {

// Copies of a computed field plane into the 32-bit storage of the PressureField.
// The field plane is (ix, iy, it) at (ix * Ny + iy) * Nt + it.

// Largest |trace[it]| for it < n (0 for an empty trace).
double tracePeak(const double* trace, std::size_t n);

// Peaks of one column (ix fixed; Ny traces of Nt samples, contiguous):
// peaks[iy * stride] = max(itself, largest |column(iy, it)|).
void accumulateColumnPeaks(const double* column, std::int32_t nbY, std::int32_t nbT, float* peaks,
                           std::size_t stride);

// peaks[ix + Nx * (iy + Ny * plane)] = max(itself, max over t of |field(ix, iy, t)|).
void accumulatePlanePeak(const double* field, std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                         std::int32_t plane, float* peaks);

// The same for the block ix < Nx, iy < Ny of a field plane whose columns hold
// `nbRows` >= Ny traces each, (ix, iy, it) at (ix * nbRows + iy) * Nt + it (the
// stored block of a laterally extended plane).
void accumulateBlockPeak(const double* field, std::int32_t nbRows, std::int32_t nbX,
                         std::int32_t nbY, std::int32_t nbT, std::int32_t plane, float* peaks);

// store[ix + Nx * (iy + Ny * (plane + Nz2 * it))] += field(ix, iy, (it + shift) mod Nt):
// the plane advanced circularly by its propagation delay, so that the stored
// field is in retarded time.
void accumulateFullField(const double* field, float* store, std::int32_t nbX, std::int32_t nbY,
                         std::int32_t nbSavedPlanes, std::int32_t nbT, std::int32_t plane,
                         std::int32_t shift);

// The same for the block ix < Nx, iy < Ny of a plane whose columns hold
// `nbRows` >= Ny traces each.
void accumulateBlockFullField(const double* field, std::int32_t nbRows, float* store,
                              std::int32_t nbX, std::int32_t nbY, std::int32_t nbSavedPlanes,
                              std::int32_t nbT, std::int32_t plane, std::int32_t shift);

// a[i] = a[i] * a[i] for i < n.
void squareInPlace(double* a, std::size_t n);

// Propagation delay of the plane at depth z in whole samples: truncation of
// (z / c * fs + 0.5).
std::int32_t planeDelaySamples(float z, float soundSpeed, float samplingFrequency);

} // namespace echo
