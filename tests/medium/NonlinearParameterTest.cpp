/*
 * Tests NonlinearParameter, a lateral-major map of the nonlinear parameter over x and depth. It
 * starts as a 10 x 10 zero map. ensureDefault builds a constant 3.5 map, but keeps the cells when
 * the geometry is unchanged or a file was loaded. loadFile reads an int32 lateral count, an int32
 * depth count and then depth rows of floats. defineByKeyword paints shapes over a map set up by
 * defineConstant. Tests check betaMap cell by cell through `cell` (index ix * nbZ + iz), along
 * with the axes, the min and max, and the homogeneity flags.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "medium/MediumTestFiles.h"
#include "medium/NonlinearParameter.h"
#include "support/TempDir.h"

namespace echo {
namespace {

using testing::MediumFile;
using testing::TempDir;
using testing::writeMediumFile;

TEST(NonlinearParameter, StartsAsZeroMapAndDefaultsToConstantMap) {
  NonlinearParameter map;
  // A fresh map is 10 x 10 zeros and already counts as homogeneous.
  EXPECT_EQ(map.nbX, 10);
  EXPECT_EQ(map.nbZ, 10);
  EXPECT_EQ(map.betaMap, std::vector<float>(100, 0.0f));
  EXPECT_TRUE(map.isHomogeneous());
  EXPECT_EQ(map.maxValue, 0.0f);

  ::testing::internal::CaptureStdout();
  // Here the arguments are 8 lateral cells, a 1 mm lateral step and 50 mm of depth: nbZ becomes
  // 1000, every cell 3.5, and nothing is printed.
  map.ensureDefault(8, 0.001f, 0.05f);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(map.nbX, 8);
  EXPECT_EQ(map.nbZ, 1000);
  ASSERT_EQ(map.betaMap.size(), 8000u);
  EXPECT_TRUE(map.isHomogeneous());
  EXPECT_EQ(map.minValue, 3.5f);
  // The lateral axis is centred: -4 mm at index 0 and 0 at index 4, four 1 mm steps later.
  EXPECT_FLOAT_EQ(map.xAxis.front(), -0.004f);
  EXPECT_EQ(map.xAxis[4], 0.0f);
  EXPECT_EQ(map.zAxis.front(), 0.0f);
  // The depth axis spans 0 to 50 mm in 999 steps, so row 333 sits at about 16.7 mm.
  EXPECT_FLOAT_EQ(map.zAxis[333], 0.05f * 333 / 999);
  EXPECT_EQ(map.zAxis.back(), 0.05f);

  // Unchanged geometry only refreshes the range: the edited cell survives.
  map.betaMap[17] = 9.0f;
  map.ensureDefault(8, 0.001f, 0.05f);
  EXPECT_EQ(map.betaMap[17], 9.0f);
  // homogeneous and maxValue are recomputed from the cells, so the edited 9 clears the flag and
  // raises the maximum.
  EXPECT_FALSE(map.homogeneous);
  EXPECT_EQ(map.maxValue, 9.0f);
  // A new geometry rebuilds the constant map.
  map.ensureDefault(8, 0.002f, 0.05f);
  EXPECT_TRUE(map.homogeneous);
}

TEST(NonlinearParameter, FileRowsAreTransposedIntoTheLateralMajorMapAndStick) {
  TempDir dir;
  const std::string path = dir.file("beta.bin");
  // Word 3 is the lateral count and 2 the depth count; the six values are two depth rows of three.
  writeMediumFile(path, {3, 2}, {1, 2, 3, 4, 5, 6});

  NonlinearParameter map;
  map.ensureDefault(16, 0.0003f, 0.06f);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(map.loadFile(path, 0.009f, 0.06f), kSuccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Definition of the nonlinear parameter with constant value\nZmax : 0.060000\n");
  // File row iz, column ix lands at ix * 2 + iz, so the first row 1, 2, 3 goes to indices 0, 2 and
  // 4.
  EXPECT_EQ(map.betaMap, (std::vector<float>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(map.nbX, 3);
  EXPECT_EQ(map.nbZ, 2);
  // dx is the width argument over the lateral count: 0.009 / 3 = 3 mm, giving an axis of -3, 0 and
  // +3 mm.
  EXPECT_FLOAT_EQ(map.dx, 0.003f);
  // With two rows, the depth axis holds only 0 and the zMax argument.
  EXPECT_EQ(map.zAxis, (std::vector<float>{0.0f, 0.06f}));
  EXPECT_FLOAT_EQ(map.xAxis.front(), -0.003f);
  EXPECT_FALSE(map.isHomogeneous());
  EXPECT_EQ(map.minValue, 1.0f);
  EXPECT_EQ(map.maxValue, 6.0f);

  // A loaded map sticks: ensureDefault with a new geometry leaves it untouched.
  map.ensureDefault(64, 0.0002f, 0.08f);
  EXPECT_EQ(map.betaMap, (std::vector<float>{1, 4, 2, 5, 3, 6}));
  EXPECT_EQ(map.nbX, 3);

  writeMediumFile(path, {2, 2}, {4.5f, 4.5f, 4.5f, 4.5f});
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(map.loadFile(path, 0.01f, 0.05f), kSuccess);
  ::testing::internal::GetCapturedStdout();
  // A file of equal values is flagged homogeneous.
  EXPECT_TRUE(map.isHomogeneous());
}

TEST(NonlinearParameter, UnreadableFilesAreRefusedAndKeepThePreviousMap) {
  TempDir dir;
  // The cases are one value short, only the lateral count, an empty file, a negative and a zero
  // count, and 100000 x 100000 = 1e10 cells announced over two values; all get the same
  // "truncated" message.
  const MediumFile cases[] = {
      {"short.bin", {3, 2}, {1, 2, 3, 4, 5}},
      {"header.bin", {3}, {}},
      {"empty.bin", {}, {}},
      {"negative.bin", {-3, 2}, {1, 2, 3, 4, 5, 6}},
      {"zero.bin", {0, 2}, {}},
      {"huge.bin", {100000, 100000}, {1, 2}},
  };
  for (const MediumFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    writeMediumFile(path, c.words, c.values);
    NonlinearParameter map;
    map.ensureDefault(8, 0.001f, 0.05f);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(map.loadFile(path, 0.01f, 0.05f), kBetaFileError);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "The nonlinear parameter file " + path + " is truncated\n");
    EXPECT_EQ(map.nbX, 8);
    // The earlier 8 x 1000 map of 3.5 stays in place and loadedFromFile stays false.
    EXPECT_EQ(map.betaMap, std::vector<float>(8000, 3.5f));
    EXPECT_FALSE(map.loadedFromFile);
  }

  NonlinearParameter map;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(map.loadFile(dir.file("missing.bin"), 0.01f, 0.05f), kBetaFileError);
  // A directory path is refused like a missing file.
  EXPECT_EQ(map.loadFile(dir.path().string(), 0.01f, 0.05f), kBetaFileError);
  ::testing::internal::GetCapturedStdout();
  // Failed loads on a fresh map leave its 10 x 10 zeros.
  EXPECT_EQ(map.betaMap, std::vector<float>(100, 0.0f));
}

// Constant 3.5 map over x in [-20, 20] mm and z in [0, 80] mm, 0.2 mm x 0.4 mm cells.
NonlinearParameter wideMap() {
  NonlinearParameter map;
  ::testing::internal::CaptureStdout();
  // 201 lateral cells of 0.2 mm give x from -20 to +20 mm; 201 rows over 80 mm give rows 0.4 mm
  // apart.
  map.defineConstant(201, 201, 0.0002f, 0.08f);
  ::testing::internal::GetCapturedStdout();
  return map;
}

float cell(const NonlinearParameter& map, std::size_t ix, std::size_t iz) {
  // Each column of nbZ depth cells is contiguous.
  return map.betaMap[ix * static_cast<std::size_t>(map.nbZ) + iz];
}

TEST(NonlinearParameter, CircleIsAnEllipseBelowTheAxis) {
  NonlinearParameter map = wideMap();
  ::testing::internal::CaptureStdout();
  // The printed a (10 mm) and b (5 mm) give an eccentricity of sqrt(1 - 0.25), about 0.866; the
  // shape is centred at x = 0, 50 mm deep.
  map.defineByKeyword(6.0f, "Circle");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Parameter of the elipses:\na -> 0.010000\nb -> 0.005000\ne -> 0.866025\n"
            "xc -> 0.000000\nzc -> 0.050000\n\n");
  // Semi-axis 10 mm in depth, 5 mm laterally, centred 50 mm deep; cells close
  // to the outline are left out of the comparison.
  for (std::size_t ix = 0; ix < 201; ++ix) {
    for (std::size_t iz = 0; iz < 201; ++iz) {
      const double x = static_cast<double>(map.xAxis[ix]) / 0.005;
      const double z = (static_cast<double>(map.zAxis[iz]) - 0.05) / 0.01;
      const double radius = std::sqrt(x * x + z * z);
      if (std::fabs(radius - 1) > 0.05) {
        EXPECT_EQ(cell(map, ix, iz), radius < 1 ? 6.0f : 3.5f) << ix << ", " << iz;
      }
    }
  }
  EXPECT_EQ(map.maxValue, 6.0f);
  EXPECT_FALSE(map.homogeneous);
}

TEST(NonlinearParameter, DiagonalAndHalfSpaceSplitTheMapLaterally) {
  NonlinearParameter map = wideMap();
  map.defineByKeyword(5.0f, "Diagonal");
  // Left of -15.7 mm: v; right of +15.7 mm: background; between, v below the
  // line from (-15.7 mm, 0) to (+15.7 mm, 80 mm).
  for (std::size_t ix = 0; ix < 201; ++ix) {
    for (std::size_t iz = 0; iz < 201; ++iz) {
      const double x = map.xAxis[ix];
      const double z = map.zAxis[iz];
      // At x = 0 the line sits 0.0157 * 0.08 / 0.0314 = 40 mm deep.
      const double boundary = (x + 0.0157) * 0.08 / 0.0314;
      // Bands from 15.5 to 15.9 mm in |x|, and within 1 mm of the line, are left unchecked.
      if (std::fabs(x) < 0.0155 && std::fabs(z - boundary) > 0.001) {
        EXPECT_EQ(cell(map, ix, iz), z > boundary ? 5.0f : 3.5f) << ix << ", " << iz;
      } else if (std::fabs(x) > 0.0159) {
        EXPECT_EQ(cell(map, ix, iz), x < 0 ? 5.0f : 3.5f) << ix << ", " << iz;
      }
    }
  }

  map.defineByKeyword(4.0f, "Half Space");
  // Index 99 is x = -0.2 mm, left of the axis, so Half Space sets it to 4.
  EXPECT_EQ(cell(map, 99, 0), 4.0f);
  // At x = 0 and 80 mm deep the cell lies below the diagonal's 40 mm line, so it keeps 5.
  EXPECT_EQ(cell(map, 100, 200), 5.0f); // x = 0 keeps the diagonal's value
  // x = +20 mm lies right of the diagonal region and is still background 3.5.
  EXPECT_EQ(cell(map, 200, 0), 3.5f);
  // Homogeneous overwrites every cell and resets the minimum to the new value.
  map.defineByKeyword(4.0f, "Homogeneous");
  EXPECT_TRUE(map.homogeneous);
  EXPECT_EQ(map.minValue, 4.0f);
}

TEST(NonlinearParameter, InclusionIsADepthLayerWithLinearRamps) {
  NonlinearParameter map;
  ::testing::internal::CaptureStdout();
  // With 61 rows over 60 mm, row iz sits at iz mm, which makes depths easy to read.
  map.defineConstant(3, 61, 0.001f, 0.06f); // one row per millimetre down to 60 mm
  ::testing::internal::GetCapturedStdout();
  map.defineByKeyword(5.0f, "Inclusion");
  for (std::size_t iz = 0; iz < 61; ++iz) {
    const double depthMm = static_cast<double>(iz);
    double expected = 3.5;
    // Inside a ramp the value moves linearly; for example, 18 mm gives 3.5 + 1.5 * 2 / 4 = 4.25.
    if (depthMm > 16 && depthMm < 20) {
      expected = 3.5 + 1.5 * (depthMm - 16) / 4;
    } else if (depthMm >= 20 && depthMm <= 36) {
      expected = 5;
    } else if (depthMm > 36 && depthMm < 40) {
      expected = 5 - 1.5 * (depthMm - 36) / 4;
    }
    for (std::size_t ix = 0; ix < 3; ++ix) {
      EXPECT_NEAR(cell(map, ix, iz), expected, 1e-3) << "depth " << depthMm << " mm";
    }
  }
}

TEST(NonlinearParameter, UnknownKeywordLeavesTheMapUnchanged) {
  NonlinearParameter map = wideMap();
  // "Bubbles" is unknown too; `before` is taken after it, so it serves as the baseline either way.
  map.defineByKeyword(5.0f, "Bubbles");
  const std::vector<float> before = map.betaMap;
  ::testing::internal::CaptureStdout();
  // Keywords are case-sensitive: "circle" is refused with the message and no cell changes.
  map.defineByKeyword(9.0f, "circle");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Keyword not defined for NonlinearParameter Class\n");
  EXPECT_EQ(map.betaMap, before);
}

} // namespace
} // namespace echo
