#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "config/Probe.h"
#include "propagation/SourcePlane.h"

namespace echo {
namespace {

// An array of `nbActive` elements at (i - (Na - 1) / 2) * pitch with transmit
// weights 1, 2, 3 ..., a kerf of a quarter pitch, a one-sample pulse of unit
// height and an initial pressure of 10 Pa: each written sample is
// weight * 10 * 0.75. Nothing is focused unless a test says so.
Probe arrayProbe(std::int32_t nbActive, float pitch) {
  Probe probe;
  probe.nbActiveElements = nbActive;
  probe.nbElements = nbActive;
  probe.pitch = pitch;
  probe.pitchY = pitch;
  probe.kerf = pitch / 4;
  probe.height = 4 * pitch;
  probe.soundSpeed = 1500.0f;
  probe.centralFrequency = 5e6f;
  probe.samplingFrequency = 100e6f;
  probe.initialPressure = 10.0f;
  probe.transmitFocusZ = 1000.0f;
  probe.elevationFocus = 1000.0f;
  for (std::int32_t i = 0; i < nbActive; ++i) {
    probe.elementPositions.push_back(
        {(static_cast<float>(i) - static_cast<float>(nbActive - 1) * 0.5f) * pitch, 0.0f});
    probe.apodizationTx.push_back(static_cast<float>(i + 1));
  }
  probe.transmitSignal = {1.0f};
  probe.transmitSignalLength = 1;
  return probe;
}

// The source plane of a probe on an Nx x Ny x Nt grid.
struct Plane {
  std::int32_t nbX;
  std::int32_t nbY;
  std::int32_t nbT;
  std::vector<double> samples;
  std::vector<float> x, y, t;

  Plane(Probe& probe, std::int32_t nx, std::int32_t ny, std::int32_t nt)
      : nbX(nx), nbY(ny), nbT(nt),
        samples(static_cast<std::size_t>(nx * ny * nt), -1.0) { // every sample is written
    defineSourcePlane(x, y, t, nx, ny, nt, samples.data(), probe);
  }
  double at(std::int32_t ix, std::int32_t iy, std::int32_t it) const {
    return samples[static_cast<std::size_t>((ix * nbY + iy) * nbT + it)];
  }
  // First non-zero sample of a column, -1 when it is silent.
  std::int32_t firstSample(std::int32_t ix, std::int32_t iy) const {
    for (std::int32_t it = 0; it < nbT; ++it) {
      if (at(ix, iy, it) != 0) {
        return it;
      }
    }
    return -1;
  }
};

struct ColumnCase {
  std::int32_t nbActive;
  std::int32_t
      firstColumn; // columns firstColumn ... firstColumn + Na - 1 carry elements 0 ... Na - 1
};

void PrintTo(const ColumnCase& c, std::ostream* os) { *os << c.nbActive << " elements"; }

class SourceColumns : public testing::TestWithParam<ColumnCase> {};

TEST_P(SourceColumns, EachColumnUnderTheApertureCarriesOneElement) {
  const ColumnCase c = GetParam();
  Probe probe = arrayProbe(c.nbActive, 3e-4f);
  const Plane plane(probe, 8, 1, 16);
  // Undelayed one-sample pulse: start index (Nt - Ls) / 2.
  EXPECT_EQ(probe.sourceStartIndex, 7);
  for (std::int32_t ix = 0; ix < 8; ++ix) {
    const std::int32_t element = ix - c.firstColumn;
    const bool active = element >= 0 && element < c.nbActive;
    for (std::int32_t it = 0; it < 16; ++it) {
      const double expected = active && it == 7 ? (element + 1) * 10.0 * 0.75 : 0.0;
      EXPECT_NEAR(plane.at(ix, 0, it), expected, 1e-5) << "column " << ix << ", sample " << it;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Apertures, SourceColumns,
                         testing::Values(ColumnCase{4, 2}, ColumnCase{3, 2}),
                         [](const testing::TestParamInfo<ColumnCase>& aperture) {
                           return std::to_string(aperture.param.nbActive) + "Elements";
                         });

struct GridCase {
  std::int32_t nbActive;
  std::int32_t nbX;
};

class SourceGridParity : public testing::TestWithParam<GridCase> {};

// Whatever the parities of Nx and of the aperture, the radiating columns are
// the element centres: Na of them, symmetric about the line axis.
TEST_P(SourceGridParity, ColumnsSitOnEveryElementCentre) {
  const GridCase c = GetParam();
  const float pitch = 3e-4f;
  Probe probe = arrayProbe(c.nbActive, pitch);
  probe.apodizationTx.assign(static_cast<std::size_t>(c.nbActive), 1.0f);
  const Plane plane(probe, c.nbX, 1, 16);
  std::int32_t radiating = 0;
  double sumOfAbscissae = 0;
  for (std::int32_t ix = 0; ix < c.nbX; ++ix) {
    if (plane.at(ix, 0, 7) == 0) {
      continue;
    }
    ++radiating;
    const float x = plane.x[static_cast<std::size_t>(ix)];
    sumOfAbscissae += static_cast<double>(x);
    const float element = x / pitch + static_cast<float>(c.nbActive - 1) * 0.5f;
    EXPECT_NEAR(element, std::round(element), 1e-4f) << "column " << ix << " at x = " << x;
  }
  EXPECT_EQ(radiating, c.nbActive);
  EXPECT_NEAR(sumOfAbscissae, 0.0, 1e-4 * static_cast<double>(pitch));
}

INSTANTIATE_TEST_SUITE_P(Grids, SourceGridParity,
                         testing::Values(GridCase{5, 9}, GridCase{5, 8}, GridCase{4, 8},
                                         GridCase{4, 9}, GridCase{3, 3}, GridCase{2, 7}),
                         [](const testing::TestParamInfo<GridCase>& grid) {
                           return std::to_string(grid.param.nbActive) + "ElementsOn" +
                                  std::to_string(grid.param.nbX) + "Columns";
                         });

// Three elements 2 mm apart focused 10 mm deep at 100 MHz: the outer elements
// fire (sqrt(2^2 + 10^2) - 10) mm / c = 13.2 samples before the centre one.
// Delays are whole samples, v + 0.5 truncated toward zero: -13.2 gives -12 and
// the diverging transmit's +13.2 gives +13. The start index centres the
// emission, (Nt + dmin - dmax - Ls) / 2 = (64 - 12 - 0 - 1) / 2 = 25. A
// diverging transmit (focus behind the probe) delays the outer elements
// instead, from the same start index.
TEST(SourceDelays, FocusingDelaysAroundTheCommonStart) {
  for (const float focusZ : {0.01f, -0.01f}) {
    Probe probe = arrayProbe(3, 2e-3f);
    probe.transmitFocusZ = focusZ;
    const Plane plane(probe, 8, 1, 64);
    EXPECT_EQ(probe.sourceStartIndex, 25);
    const std::int32_t outer = focusZ > 0 ? 25 - 12 : 25 + 13;
    EXPECT_EQ(plane.firstSample(3, 0), 25) << focusZ;
    EXPECT_EQ(plane.firstSample(2, 0), outer) << focusZ;
    EXPECT_EQ(plane.firstSample(4, 0), outer) << focusZ;
  }
}

// With elements lower than the elevation step, only a row at y = 0 lies within
// the element height: Ny = 4 has it at row 1, Ny = 3 has none.
TEST(SourceRows, OnlyRowsWithinTheElementHeightRadiate) {
  Probe probe = arrayProbe(2, 3e-4f);
  probe.height = probe.pitch / 2;
  const Plane even(probe, 2, 4, 8);
  for (std::int32_t iy = 0; iy < 4; ++iy) {
    EXPECT_EQ(even.firstSample(0, iy), iy == 1 ? 3 : -1) << "row " << iy;
  }
  const Plane odd(probe, 2, 3, 8);
  for (std::int32_t iy = 0; iy < 3; ++iy) {
    EXPECT_EQ(odd.firstSample(0, iy), -1) << "row " << iy;
  }
}

// A 12-sample pulse in an 8-sample window starts at (8 - 12) / 2 = -2: the
// samples that fall outside the window are left out, and one console line says
// which setting to raise.
TEST(SourceWindow, SamplesOutsideTheTimeWindowAreSkippedAndReported) {
  Probe probe = arrayProbe(2, 3e-4f);
  probe.transmitSignal.clear();
  for (int s = 0; s < 12; ++s) {
    probe.transmitSignal.push_back(static_cast<float>(s + 1));
  }
  probe.transmitSignalLength = 12;
  testing::internal::CaptureStdout();
  const Plane plane(probe, 2, 1, 8);
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(probe.sourceStartIndex, -2);
  for (std::int32_t it = 0; it < 8; ++it) {
    EXPECT_NEAR(plane.at(0, 0, it), (it + 3) * 10.0 * 0.75, 1e-4) << it;
  }
  EXPECT_EQ(output, "The transmitted emission does not fit in the 8 samples of the field time "
                    "window: raise \"Discretisation in T dimension\" (line 26 of the settings "
                    "file)\n");
}

} // namespace
} // namespace echo
