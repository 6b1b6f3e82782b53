/*
 * Checks convolveZones against a brute-force 2-D convolution, zone by zone, and checks that a zone
 * without a PSF gets an empty image. Records are filled from a linear congruential sequence, so
 * every run sees the same values. The direct result is accumulated in double over every map-by-PSF
 * product, and each element is compared with a tolerance relative to the largest expected
 * magnitude. The convolved image keeps its depth row count in width and its lateral count in
 * height.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "psf/ZoneConvolution.h"

namespace echo {
namespace {

// A record of rows x columns values from a fixed pseudo-random sequence in [-1, 1).
PointSpreadFunction randomRecord(std::int32_t rows, std::int32_t columns, std::uint32_t seed) {
  PointSpreadFunction record;
  // allocatePsf takes the column count before the row count.
  allocatePsf(record, columns, rows);
  for (float& value : record.data) {
    // Unsigned arithmetic wraps modulo 2^32, so the sequence is well defined for any seed.
    seed = seed * 1664525u + 1013904223u;
    // The top 24 bits span 0 to 2^24 - 1, and dividing by 2^23 maps them onto [0, 2). Subtracting
    // 1 gives [-1, 1).
    value = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
  }
  return record;
}

// The full 2-D convolution by its definition.
std::vector<double> directConvolution(const PointSpreadFunction& map,
                                      const PointSpreadFunction& psf) {
  const std::int32_t rows = map.height + psf.height - 1;
  const std::int32_t columns = map.width + psf.width - 1;
  std::vector<double> out(static_cast<std::size_t>(rows * columns), 0.0);
  for (std::int32_t mr = 0; mr < map.height; ++mr) {
    for (std::int32_t mc = 0; mc < map.width; ++mc) {
      const double m = map.data[static_cast<std::size_t>(mr * map.width + mc)];
      for (std::int32_t pr = 0; pr < psf.height; ++pr) {
        for (std::int32_t pc = 0; pc < psf.width; ++pc) {
          // The product of map cell (mr, mc) and PSF cell (pr, pc) lands on output cell (mr + pr,
          // mc + pc).
          out[static_cast<std::size_t>((mr + pr) * columns + mc + pc)] +=
              m * double{psf.data[static_cast<std::size_t>(pr * psf.width + pc)]};
        }
      }
    }
  }
  return out;
}

TEST(ZoneConvolution, FftConvolutionEqualsTheDirectOne) {
  struct Sizes {
    std::int32_t mapRows, mapColumns, psfRows, psfColumns;
  };
  // Prime and awkward sizes force padding; a 1 x 1 PSF is a pure scaling.
  const std::vector<Sizes> zones = {{13, 17, 5, 4}, {31, 29, 7, 11}, {6, 9, 1, 1}};
  std::vector<PointSpreadFunction> maps;
  std::vector<PointSpreadFunction> psfs;
  for (std::size_t i = 0; i < zones.size(); ++i) {
    maps.push_back(randomRecord(zones[i].mapRows, zones[i].mapColumns, 11u + 2 * i));
    psfs.push_back(randomRecord(zones[i].psfRows, zones[i].psfColumns, 12u + 2 * i));
  }
  std::vector<PointSpreadFunction> images(zones.size());
  // Zone bounds set beforehand on an image must come through the convolution unchanged.
  images[1].previousZoneStart = 40;
  images[1].nextZoneEnd = 90;
  ASSERT_EQ(convolveZones(maps, psfs, images), kSuccess);
  EXPECT_EQ(images[1].previousZoneStart, 40);
  EXPECT_EQ(images[1].nextZoneEnd, 90);

  for (std::size_t i = 0; i < zones.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<double> expected = directConvolution(maps[i], psfs[i]);
    const std::int32_t rows = zones[i].mapRows + zones[i].psfRows - 1;
    const std::int32_t columns = zones[i].mapColumns + zones[i].psfColumns - 1;
    // Depth rows one after the other, the lateral count in the height field.
    ASSERT_EQ(images[i].width, rows);
    ASSERT_EQ(images[i].height, columns);
    ASSERT_EQ(images[i].data.size(), expected.size());
    double largest = 0.0;
    for (const double value : expected) {
      largest = std::max(largest, std::fabs(value));
    }
    for (std::size_t k = 0; k < expected.size(); ++k) {
      // The tolerance scales with the largest expected value, since transform rounding error grows
      // with the magnitudes involved.
      ASSERT_NEAR(images[i].data[k], expected[k], 1e-6 * largest) << "element " << k;
    }
  }
}

TEST(ZoneConvolution, AZoneWithoutPsfGetsAnEmptyImage) {
  std::vector<PointSpreadFunction> maps = {randomRecord(4, 4, 1u), randomRecord(4, 4, 2u)};
  std::vector<PointSpreadFunction> psfs = {randomRecord(2, 2, 3u)};
  std::vector<PointSpreadFunction> images;
  // images starts empty, so convolveZones must size it to the two maps.
  ASSERT_EQ(convolveZones(maps, psfs, images), kSuccess);
  ASSERT_EQ(images.size(), 2u);
  // The zone with a PSF gets (4 + 2 - 1)² = 25 values. The second map has no matching PSF.
  EXPECT_EQ(images[0].data.size(), 25u);
  EXPECT_TRUE(images[1].data.empty());
  EXPECT_EQ(images[1].height, 0);
}

} // namespace
} // namespace echo
