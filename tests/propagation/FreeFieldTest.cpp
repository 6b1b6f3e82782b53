#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "propagation/PropagationSetup.h"
#include "propagation/RayleighSommerfeld.h"

namespace echo::test {
namespace {

class FreeFieldSolver : public testing::TestWithParam<bool> {};

std::string solverName(const testing::TestParamInfo<bool>& solver) {
  return solver.param ? "Svea" : "Gasm";
}

// A focused linear array in water, scaled down from a 64-element 1 MHz array
// on 128 x 64 columns: 33 elements of 0.27 mm (0.3 mm pitch), 5.1 mm high, no
// elevation lens, Hann transmit apodization, focused at 25 mm, a 3-cycle 1 MHz
// burst sampled at 8 MHz; 64 x 48 columns (19.2 x 14.4 mm), 1 mm planes down
// to 40 mm. Linear propagation (beta = 0) without attenuation.
constexpr double kFocusF0 = 1e6;
constexpr std::int32_t kFocusElements = 33;

void makeFocusedArray(PropagationCase& c) {
  c.setGrid(64, 48, 64, 1e-3f, 0.04f);
  c.setAperture(kFocusElements, 3e-4f, 5.1e-3f);
  c.probe.kerf = 3e-5f;
  c.setFocus(0.025f, 1000.0f);
  c.setBurst(static_cast<float>(kFocusF0), 8e6f, 3, 1, 1e5f);
  for (std::int32_t e = 0; e < kFocusElements; ++e) {
    c.probe.apodizationTx[static_cast<std::size_t>(e)] = static_cast<float>(
        0.5 - 0.5 * std::cos(2 * M_PI * (e + 0.5) / static_cast<double>(kFocusElements)));
  }
  c.options.freeField = true;
}

// Index of the axis value nearest to 0.
std::int32_t nearestToZero(const std::vector<float>& axis) {
  std::int32_t best = 0;
  for (std::int32_t i = 1; i < static_cast<std::int32_t>(axis.size()); ++i) {
    if (std::fabs(axis[static_cast<std::size_t>(i)]) <
        std::fabs(axis[static_cast<std::size_t>(best)])) {
      best = i;
    }
  }
  return best;
}

// Saved planes of the lateral profiles: near field, focus, beyond.
constexpr std::int32_t kProfilePlanes[] = {12, 25, 32};

// The free-field reference of the focused array at the stored points: on the
// axis at every saved plane from 5 wavelengths on (0 before), and across the
// beam at the profile planes, from the axis outward on one side up to the
// first column below -20 dB of the axial value. Computed once, for both
// solvers, from the array and the axes of a computed field.
struct FocusedReference {
  std::vector<double> axis;                 // per saved plane
  std::vector<std::vector<double>> profile; // per profile plane, per column offset
};

const FocusedReference& focusedReference(const PropagationCase& c) {
  static const FocusedReference reference = [&] {
    const RayleighSommerfeld solution(arrayOfProbe(c.probe));
    const std::int32_t axisX = nearestToZero(c.field.xAxis);
    FocusedReference values;
    for (const float z : c.field.planeZ) {
      const bool farEnough = static_cast<double>(z) >= 5 * kSoundSpeed / kFocusF0;
      values.axis.push_back(farEnough ? solution.peak(0, 0, static_cast<double>(z)) : 0.0);
    }
    for (const std::int32_t l : kProfilePlanes) {
      const double z = static_cast<double>(c.field.planeZ[static_cast<std::size_t>(l)]);
      const double axial = values.axis[static_cast<std::size_t>(l)];
      std::vector<double> profile = {axial};
      for (std::int32_t ix = axisX + 1; ix < c.field.nbX && profile.back() >= 0.1 * axial; ++ix) {
        profile.push_back(
            solution.peak(static_cast<double>(c.field.xAxis[static_cast<std::size_t>(ix)]), 0, z));
      }
      values.profile.push_back(profile);
    }
    return values;
  }();
  return reference;
}

// The fundamental peak of the free-field mode against the free-field
// Rayleigh-Sommerfeld solution of the same rectangular elements: on the axis
// within 2 % from 5 wavelengths to the end of the grid; across the beam at
// three depths (near field, focus, beyond) within 3 % of the axial peak over
// the -20 dB main lobe. The reference is symmetric about the axis (symmetric
// apodization, focus on the axis), so it is computed on one side and both
// sides are checked. On the periodic grid the same source is off by 18 % on
// the axis and 12 % across the beam.
TEST_P(FreeFieldSolver, FocusedArrayMatchesRayleighSommerfeld) {
  PropagationCase c;
  makeFocusedArray(c);
  ASSERT_EQ(c.run(GetParam()), kSuccess);
  const std::int32_t axisX = nearestToZero(c.field.xAxis);
  const std::int32_t axisY = nearestToZero(c.field.yAxis);
  ASSERT_EQ(c.field.xAxis[static_cast<std::size_t>(axisX)], 0.0f);
  ASSERT_EQ(c.field.yAxis[static_cast<std::size_t>(axisY)], 0.0f);
  const FocusedReference& reference = focusedReference(c);

  for (std::int32_t l = 0; l < c.field.nbPlanes; ++l) {
    const double axial = reference.axis[static_cast<std::size_t>(l)];
    if (axial > 0) {
      EXPECT_NEAR(c.peak(c.field.peakLinear, axisX, axisY, l), axial, 0.02 * axial)
          << "axis, z = " << c.field.planeZ[static_cast<std::size_t>(l)];
    }
  }

  for (std::size_t p = 0; p < std::size(kProfilePlanes); ++p) {
    const std::int32_t l = kProfilePlanes[p];
    const std::vector<double>& profile = reference.profile[p];
    for (std::size_t offset = 1; offset < profile.size() && profile[offset] >= 0.1 * profile[0];
         ++offset) {
      const auto shift = static_cast<std::int32_t>(offset);
      for (const std::int32_t ix : {axisX + shift, axisX - shift}) {
        EXPECT_NEAR(c.peak(c.field.peakLinear, ix, axisY, l), profile[offset], 0.03 * profile[0])
            << "z = " << c.field.planeZ[static_cast<std::size_t>(l)]
            << ", x = " << c.field.xAxis[static_cast<std::size_t>(ix)];
      }
    }
  }
}

// Evanescent waves decay: an array whose neighbouring elements fire in
// opposite phase puts its field at the lateral Nyquist frequency 1 / (2 pitch),
// above the acoustic wave number f / c, where it must fall as
// exp(-2 pi sqrt(1 / (2 pitch)^2 - (f / c)^2) z). Its component at f0 (a
// 10-cycle 1 MHz burst, 0.3 mm pitch: 1 / e in 0.10 mm) is followed over the
// first planes in the middle of a 64-element aperture, where the edges are 9 mm
// away, by the alternating sum of the central columns. (On the periodic grid
// it is kept at full strength.)
TEST_P(FreeFieldSolver, FieldAboveTheAcousticWaveNumberDecays) {
  constexpr std::int32_t kNbX = 64;
  constexpr std::int32_t kNbT = 256;
  constexpr std::int32_t kCentral = 8;
  const double f0 = 1e6;
  const double fs = 16e6;
  const double pitch = 3e-4;
  PropagationCase c;
  c.setGrid(kNbX, 1, kNbT, 5e-5f, 3e-4f);
  c.setAperture(kNbX, static_cast<float>(pitch), 1e-3f);
  for (std::int32_t e = 0; e < kNbX; ++e) {
    c.probe.apodizationTx[static_cast<std::size_t>(e)] = e % 2 == 0 ? 1.0f : -1.0f;
  }
  c.setBurst(static_cast<float>(f0), static_cast<float>(fs), 10, 2, 1e5f);
  c.options.freeField = true;
  ASSERT_EQ(c.run(GetParam()), kSuccess);

  // Component at (1 / (2 pitch), f0) of the central columns of plane l.
  const auto component = [&](std::int32_t l) {
    std::vector<double> alternating(kNbT, 0.0);
    for (std::int32_t ix = (kNbX - kCentral) / 2; ix < (kNbX + kCentral) / 2; ++ix) {
      const std::vector<double> trace = c.trace(ix, 0, l);
      for (std::size_t it = 0; it < trace.size(); ++it) {
        alternating[it] += ix % 2 == 0 ? trace[it] : -trace[it];
      }
    }
    return std::abs(dftBin(alternating, 0, kNbT, static_cast<std::size_t>(f0 * kNbT / fs)));
  };
  const double lateral = 1 / (2 * pitch);
  const double axial = f0 / kSoundSpeed;
  const double decay = 2 * M_PI * std::sqrt(lateral * lateral - axial * axial);
  const double source = component(0);
  for (std::int32_t l = 1; l < c.field.nbPlanes; ++l) {
    const double z = static_cast<double>(c.field.planeZ[static_cast<std::size_t>(l)]);
    const double expected = std::exp(-decay * z);
    EXPECT_NEAR(component(l) / source, expected, 0.02 * expected) << "z = " << z;
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, FreeFieldSolver, testing::Bool(), solverName);

} // namespace
} // namespace echo::test
