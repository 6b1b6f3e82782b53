#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "propagation/PropagationSetup.h"

namespace echo::test {
namespace {

// The kerf narrows the radiating width of each element, which lowers the
// source pressure p1; the second harmonic then grows from that p1 alone:
// beta w p1^2 z / (2 rho c^3) on a quasi-linear plane wave, whatever the kerf.
class GasmHarmonicWithKerf : public testing::TestWithParam<float> {};

TEST_P(GasmHarmonicWithKerf, GrowsFromThePropagatedFundamental) {
  const double f0 = 1e6;
  const double beta = 3.5;
  const float pitch = 3e-4f;
  PropagationCase c;
  c.setGrid(2, 2, 512, 5e-4f, 0.04f);
  c.setAperture(2, pitch, 1e-3f);
  c.probe.kerf = GetParam() * pitch;
  c.setBurst(static_cast<float>(f0), 32e6f, 10, 2, 1e5f);
  c.setBeta(static_cast<float>(beta));
  ASSERT_EQ(c.run(false), kSuccess);
  const double omega = 2 * M_PI * f0;
  const double c3 = std::pow(kSoundSpeed, 3);
  for (const std::int32_t plane : {20, 40, 80}) {
    const auto z = static_cast<double>(c.field.planeZ[static_cast<std::size_t>(plane)]);
    const auto p1 = static_cast<double>(c.peak(c.field.peakLinear, 0, 0, plane));
    const double expected = beta * omega * p1 * p1 * z / (2 * kDensity * c3);
    EXPECT_NEAR(static_cast<double>(c.peak(c.field.peakNonlinear, 0, 0, plane)), expected,
                0.03 * expected)
        << "z = " << z;
  }
}

INSTANTIATE_TEST_SUITE_P(Kerfs, GasmHarmonicWithKerf, testing::Values(0.0f, 0.1f, 0.3f),
                         [](const testing::TestParamInfo<float>& kerf) {
                           return "KerfOf" + std::to_string(static_cast<int>(kerf.param * 100)) +
                                  "PercentOfPitch";
                         });

} // namespace
} // namespace echo::test
