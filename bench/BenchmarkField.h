#pragma once

#include <cstddef>
#include <cstdint>

#include "tests/propagation/PropagationSetup.h"

namespace echo::bench {

// The benchmark grid: 128 x 64 columns of 0.3 mm, 512 time samples, march
// planes 0.1 mm apart.
inline constexpr std::int32_t kNbX = 128;
inline constexpr std::int32_t kNbY = 64;
inline constexpr std::int32_t kNbT = 512;
inline constexpr float kDz = 1e-4f;

// A 64-element linear array, 0.3 mm pitch, 5 mm high, focused at 30 mm with a
// 40 mm elevation lens, a 3-cycle 3 MHz pulse of 1 MPa sampled at 40 MHz, in
// an attenuating nonlinear medium, marched over `nbPlanes` planes; the peaks
// are resampled onto a two-plane Space grid (spatial-impulse-response mode:
// nothing is stored or written).
inline void configureBenchmarkField(test::PropagationCase& c, std::int32_t nbPlanes) {
  const float zMax = kDz * static_cast<float>(nbPlanes - 1);
  c.setGrid(kNbX, kNbY, kNbT, kDz, zMax);
  c.setAperture(64, 3e-4f, 5e-3f);
  c.setFocus(0.03f, 0.04f);
  c.setBurst(3e6f, 40e6f, 3, 1, 1e6f);
  c.setAttenuation(0.5f, 1.1f);
  c.setBeta(3.5f);
  c.options.reconstructionDas = false;
  c.space.nbZ = 2;
  c.space.zAxis = {0.0f, zMax};
  c.space.xAxis.resize(kNbX);
  for (std::int32_t i = 0; i < kNbX; ++i) {
    c.space.xAxis[static_cast<std::size_t>(i)] = (static_cast<float>(i) - 63.5f) * 3e-4f;
  }
}

} // namespace echo::bench
