#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "medium/NonlinearParameter.h"
#include "propagation/BetaSampling.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// Three map columns at x = -1, 0, 1 mm (probe coordinates) and two rows at
// z = 0 and 10 mm; cell (ix, iz) holds 10 ix + iz.
NonlinearParameter smallMap() {
  NonlinearParameter map;
  map.nbX = 3;
  map.nbZ = 2;
  map.xAxis = {-1e-3f, 0.0f, 1e-3f};
  map.zAxis = {0.0f, 1e-2f};
  map.betaMap = {0, 1, 10, 11, 20, 21};
  return map;
}

// Field columns around a line at x = 0.5 mm: the map shifts to -1.5, -0.5,
// 0.5 mm; a column left of the map takes its first cell, one right of it the last.
const std::vector<float> kFieldX = {-2e-3f, -0.4e-3f, 0.0f, 0.6e-3f, 5e-3f};
const std::vector<float> kMarchZ = {0.0f, 5e-3f, 1e-2f, 2e-2f};
const std::vector<std::int32_t> kColumnOf = {0, 1, 1, 2, 2};
const std::vector<std::int32_t> kRowOf = {0, 0, 1, 1};

float expectedSample(std::size_t ix, std::size_t k) {
  return static_cast<float>(10 * kColumnOf[ix] + kRowOf[k]);
}

TEST(BetaSampling, NearestLowerCellOfTheMapShiftedToTheLine) {
  const NonlinearParameter map = smallMap();
  std::vector<float> samples;
  ASSERT_EQ(sampleBetaOnGrid(map, 0.5e-3f, kFieldX, kMarchZ, false, samples), kSuccess);
  ASSERT_EQ(samples.size(), 20u);
  for (std::size_t ix = 0; ix < 5; ++ix) {
    for (std::size_t k = 0; k < 4; ++k) {
      EXPECT_EQ(samples[ix * 4 + k], expectedSample(ix, k)) << ix << ", " << k;
    }
  }
}

TEST(BetaSampling, SampledMapFileIsWrittenOnlyWhenAskedRowAfterRow) {
  testing::TempDir dir;
  NonlinearParameter map = smallMap();
  map.betaPlaneFile = dir.file("beta_000.bin");
  std::vector<float> samples;
  ASSERT_EQ(sampleBetaOnGrid(map, 0.5e-3f, kFieldX, kMarchZ, false, samples), kSuccess);
  EXPECT_FALSE(std::filesystem::exists(map.betaPlaneFile));

  ASSERT_EQ(sampleBetaOnGrid(map, 0.5e-3f, kFieldX, kMarchZ, true, samples), kSuccess);
  std::ifstream in(map.betaPlaneFile, std::ios::binary);
  std::int32_t header[2] = {};
  in.read(reinterpret_cast<char*>(header), sizeof header);
  EXPECT_EQ(header[0], 5);
  EXPECT_EQ(header[1], 4);
  std::vector<float> rows(20);
  in.read(reinterpret_cast<char*>(rows.data()), 20 * sizeof(float));
  ASSERT_TRUE(in);
  EXPECT_EQ(in.peek(), std::ifstream::traits_type::eof());
  for (std::size_t k = 0; k < 4; ++k) {
    for (std::size_t ix = 0; ix < 5; ++ix) {
      EXPECT_EQ(rows[k * 5 + ix], expectedSample(ix, k)) << ix << ", " << k;
    }
  }
}

TEST(BetaSampling, UnwritableFileGives404AndStillSamples) {
  testing::TempDir dir;
  NonlinearParameter map = smallMap();
  map.betaPlaneFile = dir.file("missing/beta.bin");
  std::vector<float> samples;
  EXPECT_EQ(sampleBetaOnGrid(map, 0.5e-3f, kFieldX, kMarchZ, true, samples), kOpenFileError);
  ASSERT_EQ(samples.size(), 20u);
  EXPECT_EQ(samples[19], expectedSample(4, 3));
}

} // namespace
} // namespace echo
