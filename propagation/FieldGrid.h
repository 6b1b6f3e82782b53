#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace echo {

struct Probe;
struct Space;

// Sizes of the 3-D+t grid of one propagation: the field planes are (x, y, t)
// arrays, marched in depth over Nz planes of which Nz2 are saved.
struct FieldGridSize {
  std::int32_t nbX = 0;  // Nx, lateral points, one per element pitch
  std::int32_t nbY = 0;  // Ny, elevation points
  std::int32_t nbT = 0;  // Nt, time samples
  std::int32_t nbF = 0;  // Nf = Nt / 2 + 1, non-negative temporal frequencies
  std::int32_t nbZ = 0;  // Nz, march planes, z = 0 and z = zMax included
  std::int32_t nbZ2 = 0; // Nz2, saved planes, z = 0 and z = zMax included

  // Real values of one field plane (Nx * Ny * Nt).
  std::size_t nbSamples() const { return nbColumns() * static_cast<std::size_t>(nbT); }
  // Complex values of one plane spectrum (Nx * Ny * Nf).
  std::size_t nbSpectral() const { return nbColumns() * static_cast<std::size_t>(nbF); }
  // (x, y) points of one plane.
  std::size_t nbColumns() const {
    return static_cast<std::size_t>(nbX) * static_cast<std::size_t>(nbY);
  }
};

// Grid of the propagation set by the Space: Nx, Ny, Nt from its counts, Nz from
// dz and Nz2 from saveDz.
FieldGridSize fieldGridSize(const Space& space);

// Planes from z = 0 to zMax with the given step, both ends included:
// truncation of (zMax / step + 1.5).
std::int32_t planeCount(float zMax, float step);

// z[k] = k * zMax / (count - 1) for k < count (z[0] = 0 when count is 1).
void fillPlanePositions(float* z, std::int32_t count, float zMax);

// Abscissa of the first field-grid column in half pitches: -(Nx - 1) (a grid
// symmetric about the probe axis) when Nx and the active element count have the
// same parity, -(Nx - 2) otherwise; either way a column sits on every element
// centre.
std::int32_t firstColumnOffsetTimesTwo(std::int32_t nbX, std::int32_t nbActiveElements);

// Active element whose centre is the abscissa of field-grid column `column`
// (may fall outside 0 .. Na - 1 for columns beyond the aperture).
std::int32_t elementOfColumn(std::int32_t column, std::int32_t nbX, std::int32_t nbActiveElements);

// Field-grid axes: x with the element pitch as step (one column per element
// centre), y with pitchY as step, and t
// starting five periods of the centre frequency before the emission.
void buildFieldAxes(std::vector<float>& x, std::vector<float>& y, std::vector<float>& t,
                    std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, const Probe& probe);

// Magnitudes of the FFT frequencies of an axis of n points in FFT order:
// min(i, n - i) / n / step, cycles per axis unit.
std::vector<float> spectralAxis(const float* axis, std::int32_t n);

// The same magnitudes for n points spaced `step` apart.
std::vector<float> spectralAxisOfStep(float step, std::int32_t n);

// Largest i in [0, n) with value >= axis[i] (axis ascending); 0 when there is none.
std::int32_t lowerIndex(const float* axis, std::int32_t n, float value);

// Axial wave number (rad/m) of a spectral point whose squared axial spatial
// frequency (cycles^2/m^2) is `squared`; 0 for evanescent points and the zero
// frequency, which do not propagate.
inline double axialWaveNumber(float squared) {
  return squared > 0 ? std::sqrt(static_cast<double>(squared)) * static_cast<double>(6.2831855f)
                     : 0.0;
}

// Visits every spectral point of the (kx, ky, f) grid in the order of the
// spectrum arrays, (i * Ny + j) * Nf + f, with the squared axial spatial
// frequency nu^2 / c^2 - kx^2 - ky^2 (32-bit) of that point.
template <class Visit>
void forEachSpectralPoint(const std::vector<float>& kx, const std::vector<float>& ky,
                          const std::vector<float>& nu, std::int32_t nbF, float soundSpeed,
                          Visit visit) {
  const float c2 = soundSpeed * soundSpeed;
  std::size_t index = 0;
  for (const float kxi : kx) {
    for (const float kyj : ky) {
      for (std::int32_t f = 0; f < nbF; ++f, ++index) {
        const float squared =
            nu[static_cast<std::size_t>(f)] * nu[static_cast<std::size_t>(f)] / c2 - kxi * kxi -
            kyj * kyj;
        visit(index, f, squared);
      }
    }
  }
}

} // namespace echo
