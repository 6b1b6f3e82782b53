#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "medium/Scatterers.h"

namespace echo {
namespace {

// A set of four reflectors in the medium x in [-20, 20] mm, z in [10, 50] mm.
Scatterers smallSet(const std::vector<float>& x, const std::vector<float>& z) {
  Scatterers set;
  set.xHalfWidth = 0.02f;
  set.yHalfWidth = 0.005f;
  set.zMinimum = 0.01f;
  set.zMaximum = 0.05f;
  set.count = static_cast<std::int32_t>(x.size());
  set.allocate();
  set.x = x;
  set.z = z;
  for (std::size_t i = 0; i < x.size(); ++i) {
    set.y[i] = 0.001f * static_cast<float>(i);
    set.amplitude[i] = static_cast<float>(i + 1);
  }
  return set;
}

TEST(ScatterersGeometry, RotationByZeroReproducesTheSetThenSilencesAndSorts) {
  // Unsorted; the third lies beyond the lateral edge, the fourth below zMax.
  Scatterers set = smallSet({0.01f, -0.015f, 0.025f, 0.0f}, {0.02f, 0.03f, 0.03f, 0.06f});
  set.saveUnrotatedSet();
  set.rotate(0.0f, 0.0f, 0.0f);
  ASSERT_EQ(set.count, 4);
  // Silenced reflectors are parked at -3 x half width, left of every window.
  EXPECT_EQ(set.x, (std::vector<float>{-0.06f, -0.06f, -0.015f, 0.01f}));
  EXPECT_EQ(set.amplitude[0] + set.amplitude[1], 0.0f);
  EXPECT_EQ(set.z[2], 0.03f);
  EXPECT_EQ(set.y[2], 0.001f);
  EXPECT_EQ(set.amplitude[2], 2.0f);
  EXPECT_EQ(set.z[3], 0.02f);
  EXPECT_EQ(set.amplitude[3], 1.0f);
  // The reflector parked for its depth sits at zMin; the lateral one keeps z.
  const bool depthFirst = set.z[0] == 0.01f;
  EXPECT_EQ(set.z[depthFirst ? 0 : 1], 0.01f);
  EXPECT_EQ(set.z[depthFirst ? 1 : 0], 0.03f);
}

TEST(ScatterersGeometry, RotationTurnsTheSetAboutTheCentreOfCurvature) {
  const std::vector<float> x0 = {-0.004f, 0.0f, 0.003f, 0.019f};
  const std::vector<float> z0 = {0.02f, 0.03f, 0.045f, 0.04f};
  Scatterers set = smallSet(x0, z0);
  set.saveUnrotatedSet();
  const double angle = 0.2;
  const double shift = 0.002;
  const double radius = 0.04;
  // Rotating twice from the unrotated copy gives the same set.
  set.rotate(static_cast<float>(angle), static_cast<float>(shift), static_cast<float>(radius));
  set.rotate(static_cast<float>(angle), static_cast<float>(shift), static_cast<float>(radius));

  std::size_t silenced = 0;
  for (std::size_t i = 0; i < x0.size(); ++i) {
    const double xi = x0[i];
    const double zi = z0[i];
    const double x = (zi + radius) * std::sin(angle) + xi * std::cos(angle) + shift;
    const double z = (zi + radius) * std::cos(angle) - xi * std::sin(angle) - radius;
    // The distance to the centre of curvature (shift, -radius) is kept.
    EXPECT_NEAR(std::hypot(x - shift, z + radius), std::hypot(xi, zi + radius), 1e-12);
    if (std::fabs(x) > 0.02) {
      ++silenced;
      continue;
    }
    const auto k = static_cast<std::size_t>(
        std::find(set.amplitude.begin(), set.amplitude.end(), static_cast<float>(i + 1)) -
        set.amplitude.begin());
    ASSERT_LT(k, set.x.size());
    EXPECT_NEAR(set.x[k], x, 1e-7);
    EXPECT_NEAR(set.z[k], z, 1e-7);
    EXPECT_EQ(set.y[k], 0.001f * static_cast<float>(i));
  }
  EXPECT_EQ(silenced, 2u);
  EXPECT_EQ(std::count(set.x.begin(), set.x.end(), -0.06f), 2);
  EXPECT_TRUE(std::is_sorted(set.x.begin(), set.x.end()));
}

TEST(ScatterersGeometry, AxialLineSitsAtTheCentresOfEqualDepthCells) {
  Scatterers set;
  ASSERT_EQ(set.makeAxialLine(6, 0.01f, 0.07f), kSuccess);
  ASSERT_EQ(set.count, 6);
  EXPECT_FLOAT_EQ(set.zExtent, 0.01f);
  for (std::size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(set.x[i], 0.0f);
    EXPECT_EQ(set.y[i], 0.0f);
    EXPECT_NEAR(set.z[i], 0.015 + 0.01 * static_cast<double>(i), 1e-7);
    EXPECT_EQ(set.amplitude[i], 1.0f);
  }
  set.resetSelection();
  EXPECT_EQ(set.selection, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5}));

  ::testing::internal::CaptureStdout();
  EXPECT_EQ(set.makeAxialLine(0, 0.01f, 0.07f), kInvalidPhantomCount);
  EXPECT_NE(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(set.count, 0);
  EXPECT_TRUE(set.z.empty());
}

} // namespace
} // namespace echo
