#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"
#include "propagation/FieldGrid.h"
#include "propagation/PlaneAccumulation.h"

namespace echo {
namespace {

TEST(SpectralAxis, HoldsFrequencyMagnitudesInFftOrder) {
  const float step = 2e-4f;
  const std::vector<float> even = {0,        step,     2 * step, 3 * step,
                                   4 * step, 5 * step, 6 * step, 7 * step};
  const std::vector<float> axis8 = spectralAxis(even.data(), 8);
  const std::vector<int> multiples8 = {0, 1, 2, 3, 4, 3, 2, 1};
  ASSERT_EQ(axis8.size(), 8u);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(axis8[i], static_cast<float>(multiples8[i]) / (8 * step)) << i;
  }
  const std::vector<float> axis7 = spectralAxis(even.data(), 7);
  const std::vector<int> multiples7 = {0, 1, 2, 3, 3, 2, 1};
  ASSERT_EQ(axis7.size(), 7u);
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_FLOAT_EQ(axis7[i], static_cast<float>(multiples7[i]) / (7 * step)) << i;
  }
  // A single point has only the zero frequency (no step to read).
  EXPECT_EQ(spectralAxis(even.data(), 1), std::vector<float>{0.0f});
}

TEST(PlaneGrid, CountsAndPositionsIncludeBothEnds) {
  Space space;
  space.nbX = 4;
  space.nbY = 3;
  space.nbT = 9;
  space.zMax = 0.04f;
  space.dz = 1e-4f;
  space.saveDz = 2e-4f;
  const FieldGridSize grid = fieldGridSize(space);
  EXPECT_EQ(grid.nbZ, 401);
  EXPECT_EQ(grid.nbZ2, 201);
  EXPECT_EQ(grid.nbF, 5);
  EXPECT_EQ(grid.nbSamples(), 4u * 3u * 9u);
  EXPECT_EQ(grid.nbSpectral(), 4u * 3u * 5u);
  EXPECT_EQ(planeCount(0.04f, 0.04f), 2);
  EXPECT_EQ(planeCount(0.04f, 0.1f), 1);

  std::vector<float> z(401);
  fillPlanePositions(z.data(), 401, 0.04f);
  EXPECT_EQ(z[0], 0.0f);
  EXPECT_FLOAT_EQ(z[1], 1e-4f);
  EXPECT_FLOAT_EQ(z[200], 0.02f);
  EXPECT_EQ(z[400], 0.04f);
  float single = -1;
  fillPlanePositions(&single, 1, 0.04f);
  EXPECT_EQ(single, 0.0f);
}

TEST(LowerIndex, FindsTheCellAtOrBelowAValue) {
  const std::vector<float> axis = {0.0f, 1.0f, 2.0f, 3.0f};
  struct Case {
    float value;
    std::int32_t index;
  };
  for (const Case c : {Case{-5.0f, 0}, Case{0.0f, 0}, Case{0.5f, 0}, Case{1.0f, 1}, Case{2.9f, 2},
                       Case{3.0f, 3}, Case{99.0f, 3}}) {
    EXPECT_EQ(lowerIndex(axis.data(), 4, c.value), c.index) << c.value;
  }
  EXPECT_EQ(lowerIndex(axis.data(), 0, 1.0f), 0);
}

TEST(FieldAxes, ColumnsFollowTheParityOfTheAperture) {
  Probe probe;
  probe.pitch = 3e-4f;
  probe.pitchY = 3e-4f;
  probe.centralFrequency = 2e6f;
  probe.samplingFrequency = 40e6f;
  std::vector<float> x;
  std::vector<float> y;
  std::vector<float> t;
  // Odd aperture: a column on the axis, x_i = (i - 3) p for Nx = 8.
  probe.nbActiveElements = 3;
  buildFieldAxes(x, y, t, 8, 4, 6, probe);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(x[i], (static_cast<float>(i) - 3) * probe.pitch) << i;
  }
  // Even aperture: the grid is symmetric, x_i = (i - 3.5) p.
  probe.nbActiveElements = 4;
  buildFieldAxes(x, y, t, 8, 4, 6, probe);
  for (std::size_t i = 0; i < 8; ++i) {
    EXPECT_FLOAT_EQ(x[i], (static_cast<float>(i) - 3.5f) * probe.pitch) << i;
  }
  // y_j = (j - 1) pitchY for Ny = 4, whatever the parity; t starts 5 periods early.
  ASSERT_EQ(y.size(), 4u);
  EXPECT_FLOAT_EQ(y[0], -probe.pitchY);
  EXPECT_EQ(y[1], 0.0f);
  ASSERT_EQ(t.size(), 6u);
  EXPECT_FLOAT_EQ(t[0], -2.5e-6f);
  EXPECT_FLOAT_EQ(t[5], 5 / 40e6f - 2.5e-6f);
}

// Plane of 2 x 1 columns and 4 samples: (ix, 0, it) at ix * 4 + it.
const std::vector<double> kPlane = {1, -7, 3, 2, 0.5, 4, -6, 1};

TEST(PlaneAccumulation, PeakKeepsTheLargestMagnitudeOfEachColumn) {
  std::vector<float> peaks(2 * 1 * 2, 0.0f);
  peaks[2] = 5.0f; // plane 1: a smaller earlier peak is replaced,
  peaks[3] = 9.0f; // a larger one kept
  accumulatePlanePeak(kPlane.data(), 2, 1, 4, 1, peaks.data());
  EXPECT_EQ(peaks, (std::vector<float>{0, 0, 7, 9}));
  accumulatePlanePeak(kPlane.data(), 2, 1, 4, 0, peaks.data());
  EXPECT_EQ(peaks, (std::vector<float>{7, 6, 7, 9}));
}

TEST(PlaneAccumulation, FullFieldIsAdvancedCircularlyByThePlaneDelay) {
  // Two saved planes; plane 1 receives the field advanced by 3 samples (mod 4).
  std::vector<float> store(2 * 1 * 2 * 4, 1.0f);
  accumulateFullField(kPlane.data(), store.data(), 2, 1, 2, 4, 1, 3);
  for (std::size_t it = 0; it < 4; ++it) {
    const std::size_t source = (it + 3) % 4;
    for (std::size_t ix = 0; ix < 2; ++ix) {
      EXPECT_EQ(store[ix + 2 * (1 + 2 * it)], 1.0f + static_cast<float>(kPlane[ix * 4 + source]));
      EXPECT_EQ(store[ix + 2 * (0 + 2 * it)], 1.0f); // the other plane is untouched
    }
  }
}

TEST(PlaneAccumulation, SquareAndDelay) {
  std::vector<double> a = {-3, 0.5, 2};
  squareInPlace(a.data(), 2);
  EXPECT_EQ(a, (std::vector<double>{9, 0.25, 2}));
  // 30 mm at 1500 m/s and 40 MHz: 800 samples; the source plane has none.
  EXPECT_EQ(planeDelaySamples(0.03f, 1500.0f, 40e6f), 800);
  EXPECT_EQ(planeDelaySamples(1e-5f, 1500.0f, 40e6f), 0);
  EXPECT_EQ(planeDelaySamples(0.0f, 1500.0f, 40e6f), 0);
}

} // namespace
} // namespace echo
