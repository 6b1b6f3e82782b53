#pragma once

#include <cstdint>
#include <vector>

#include "config/ErrorCode.h"
#include "propagation/FieldGrid.h"

namespace echo {

struct Probe;
struct NonlinearParameter;

// Lateral grid of the transforms of one propagation.
//
// By default it is the stored grid itself, periodic in x and y: what leaves
// one side comes back through the other. In free-field mode the transforms run
// on a grid extended by a margin of a few wavelengths of the centre frequency
// on each side (sizes with small prime factors only). The stored Nx x Ny
// columns are the block ix < Nx, iy < Ny; the margin follows them, its first
// half beyond the last stored column and its second half, through the
// periodicity of the transforms, before the first one. Every `interval` march
// planes the field is multiplied by absorbing weights, 1 on the stored block
// and falling smoothly to almost 0 in the middle of the margin, so that a wave
// leaving the block is absorbed before it can come back through the opposite
// side; the stored block itself is never changed.
struct TransformGrid {
  FieldGridSize size;          // grid of the transforms (the stored grid by default)
  std::vector<double> weightX; // size.nbX absorbing weights along x (free field)
  std::vector<double> weightY; // size.nbY absorbing weights along y (free field)
  std::int32_t interval = 0;   // march planes between two absorptions; 0: periodic grid
  std::int32_t nbStoredX = 0;  // Nx, stored columns
  std::int32_t nbStoredY = 0;  // Ny, stored rows

  bool freeField() const { return interval > 0; }
  // The absorption follows march plane k (never the last plane: nothing is
  // propagated from it).
  bool absorbsAfter(std::int32_t k) const {
    return interval > 0 && (k + 1) % interval == 0 && k + 1 < size.nbZ;
  }
};

// The transform grid of a propagation on `grid` with march step `marchStep`:
// the grid itself, or with `freeField` the extended grid with its absorbing
// weights (margin and weights from the centre frequency, sound speed and pitch
// of `probe`).
TransformGrid transformGrid(const FieldGridSize& grid, const Probe& probe, float marchStep,
                            bool freeField);

// Spatial frequencies of the transform grid along x and y (cycles/m), FFT order.
std::vector<float> transformAxisX(const TransformGrid& transform, const std::vector<float>& x,
                                  const Probe& probe);
std::vector<float> transformAxisY(const TransformGrid& transform, const std::vector<float>& y,
                                  const Probe& probe);

// The nonlinear parameter on the columns of the transform grid and the march
// depths `marchZ`: the stored columns as sampleBetaOnGrid samples them (and
// writes them with `writeFile`, whose result is returned), then the margin
// columns at their own abscissae. (ix, k) at ix * Nz + k.
ErrorCode sampleBetaOnTransformGrid(const NonlinearParameter& beta, float lineX,
                                    const TransformGrid& transform, const std::vector<float>& x,
                                    float pitch, const std::vector<float>& marchZ, bool writeFile,
                                    std::vector<float>& samples);

// Spreads the Nx * Ny * Nt stored-grid plane held contiguously at the start
// of `plane` over the stored block of the transform grid, in place, with zeros
// in the margin.
void embedStoredBlock(double* plane, const TransformGrid& transform);

// plane *= weight: the field in the margin absorbed, the stored block unchanged.
void absorbMargin(double* plane, const TransformGrid& transform);

// plane = (weight - 1) * plane: the part of the field that the absorption
// removes, zero on the stored block.
void keepAbsorbedPart(double* plane, const TransformGrid& transform);

// Amplitude factor over one march step `step` (m) of a spectral point whose
// squared axial spatial frequency (cycles^2/m^2) is `squared` <= 0: an
// evanescent wave decays as exp(-2 pi sqrt(kx^2 + ky^2 - nu^2 / c^2) dz).
double evanescentDecay(float squared, float step);

} // namespace echo
