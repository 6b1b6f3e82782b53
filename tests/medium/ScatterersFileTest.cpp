/*
 * Tests reading and writing scatterer files: a 4-byte count followed by the x, y, z and amplitude
 * columns as floats, built here by a test helper. importFile() sorts the reflectors by x, carrying
 * the other columns along. It silences reflectors outside the medium's depth and elevation limits.
 * On a bad file it prints a message and leaves an empty set. saveFile() writes the same layout
 * back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "medium/MediumTestFiles.h"
#include "medium/Scatterers.h"
#include "support/TempDir.h"

namespace echo {
namespace {

using testing::MediumFile;
using testing::TempDir;
using testing::writeMediumFile;

// Half widths of 20 mm in x and 5 mm in y, and a depth of 10 to 50 mm.
Space mediumSpace() { return testing::mediumBox(0.02f, 0.005f, 0.01f, 0.05f); }

// x, then y, then z, then amplitude, as a scatterer file stores them.
std::vector<float> columns(const std::vector<float>& x, const std::vector<float>& y,
                           const std::vector<float>& z, const std::vector<float>& a) {
  // Whole columns one after another, so four reflectors take 16 values.
  std::vector<float> values = x;
  values.insert(values.end(), y.begin(), y.end());
  values.insert(values.end(), z.begin(), z.end());
  values.insert(values.end(), a.begin(), a.end());
  return values;
}

TEST(ScatterersFile, DescendingLateralPositionsAreSortedWithTheirReflectors) {
  TempDir dir;
  const std::string path = dir.file("scatterers.bin");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Trace: x {10, NaN, 0, -10} mm with amplitudes {1, 4, 2, 3} reads back as x {-10, 0, 10, NaN}
  // mm with amplitudes {3, 2, 1, 4}, and y and z move with them.
  writeMediumFile(path, {4},
                  columns({0.01f, nan, 0.0f, -0.01f}, {0.001f, 0, 0.002f, 0.003f},
                          {0.02f, 0.025f, 0.03f, 0.04f}, {1, 4, 2, 3}));
  Scatterers set;
  ASSERT_EQ(set.importFile(path, mediumSpace()), kSuccess);
  ASSERT_EQ(set.count, 4);
  EXPECT_EQ(set.x[0], -0.01f);
  EXPECT_EQ(set.x[1], 0.0f);
  EXPECT_EQ(set.x[2], 0.01f);
  EXPECT_TRUE(std::isnan(set.x[3])); // a position that is not a number sorts last
  EXPECT_EQ(set.y, (std::vector<float>{0.003f, 0.002f, 0.001f, 0}));
  EXPECT_EQ(set.z, (std::vector<float>{0.04f, 0.03f, 0.02f, 0.025f}));
  EXPECT_EQ(set.amplitude, (std::vector<float>{3, 2, 1, 4}));
  // The half width is taken from the space; zExtent is zMax - zMin, 50 - 10 = 40 mm.
  EXPECT_EQ(set.xHalfWidth, 0.02f);
  EXPECT_FLOAT_EQ(set.zExtent, 0.04f);
}

TEST(ScatterersFile, ReflectorsOutsideTheMediumAreSilencedNotRemoved) {
  TempDir dir;
  const std::string path = dir.file("scatterers.bin");
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Ascending x; one reflector per rule.
  const std::vector<float> x = {-0.01f, -0.005f, 0.0f, 0.005f, 0.01f, 0.015f, 0.03f};
  const std::vector<float> y = {0, 0, 0, 0.006f, -0.005f, nan, 0};
  const std::vector<float> z = {0.01f, 0.05f, 0.06f, 0.03f, 0.02f, 0.03f, 0.03f};
  const std::vector<float> a = {1, 2, 3, 4, 5, 6, 7};
  writeMediumFile(path, {7}, columns(x, y, z, a));
  Scatterers set;
  ASSERT_EQ(set.importFile(path, mediumSpace()), kSuccess);
  EXPECT_EQ(set.x, x); // x is never checked nor moved
  // z = zMin: silenced at zMin; z = zMax: kept; z > zMax: silenced at zMin;
  // |y| > yMax: y = 0 and silenced; |y| = yMax: kept; y not a number: silenced.
  EXPECT_EQ(set.z, (std::vector<float>{0.01f, 0.05f, 0.01f, 0.03f, 0.02f, 0.03f, 0.03f}));
  EXPECT_EQ(set.y, (std::vector<float>{0, 0, 0, 0, -0.005f, 0, 0}));
  EXPECT_EQ(set.amplitude, (std::vector<float>{0, 2, 0, 0, 5, 0, 7}));
}

TEST(ScatterersFile, EmptyFileGivesAnEmptySet) {
  TempDir dir;
  const std::string path = dir.file("empty.bin");
  writeMediumFile(path, {0}, {});
  // Only the 4-byte count of zero is written.
  ASSERT_EQ(std::filesystem::file_size(path), 4u);
  Scatterers set;
  // Pre-filled with three reflectors to show that the import clears any earlier contents.
  set.count = 3;
  set.allocate();
  EXPECT_EQ(set.importFile(path, mediumSpace()), kSuccess);
  EXPECT_EQ(set.count, 0);
  EXPECT_TRUE(set.x.empty());
  EXPECT_TRUE(set.amplitude.empty());
}

TEST(ScatterersFile, UnreadableFilesLeaveAnEmptySet) {
  TempDir dir;
  // Two reflectors need eight values but only seven are given; an empty file lacks even the count;
  // a negative count; and a count far beyond the bytes present. All four are reported as
  // truncated.
  const MediumFile cases[] = {
      {"short.bin", {2}, {0, 0.001f, 0, 0, 0.02f, 0.03f, 1}},
      {"nocount.bin", {}, {}},
      {"negative.bin", {-1}, {0, 0, 0.02f, 1}},
      {"huge.bin", {0x7fffffff}, {0, 0, 0.02f, 1}},
  };
  for (const MediumFile& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.file(c.name);
    writeMediumFile(path, c.words, c.values);
    Scatterers set;
    // Filled with two reflectors so the test shows that a failed import also clears them.
    set.count = 2;
    set.allocate();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(set.importFile(path, mediumSpace()), kScattererFileError);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "The scatterer file " + path + " is truncated\n");
    EXPECT_EQ(set.count, 0);
    EXPECT_TRUE(set.x.empty());
    EXPECT_TRUE(set.amplitude.empty());
  }

  Scatterers set;
  ::testing::internal::CaptureStdout();
  // A file that cannot be opened returns the same error but prints nothing.
  EXPECT_EQ(set.importFile(dir.file("missing.bin"), mediumSpace()), kScattererFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(set.count, 0);
}

TEST(ScatterersFile, SavedSetReadsBackUnchanged) {
  TempDir dir;
  const std::string path = dir.file("scatterers.bin");
  Scatterers saved;
  saved.count = 3;
  saved.allocate();
  // The x values ascend and every reflector lies inside the medium, so nothing is reordered or
  // silenced on the way back.
  saved.x = {-0.01f, 0.0f, 0.0125f};
  saved.y = {0.001f, -0.002f, 0.0f};
  saved.z = {0.02f, 0.035f, 0.049f};
  saved.amplitude = {-1.5f, 0.25f, 3.0f};
  ASSERT_EQ(saved.saveFile(path), kSuccess);
  // A 4-byte count plus 16 bytes per reflector: 4 + 48 = 52 bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 4u + 16u * 3u);

  Scatterers read;
  ASSERT_EQ(read.importFile(path, mediumSpace()), kSuccess);
  EXPECT_EQ(read.count, 3);
  EXPECT_EQ(read.x, saved.x);
  EXPECT_EQ(read.y, saved.y);
  EXPECT_EQ(read.z, saved.z);
  EXPECT_EQ(read.amplitude, saved.amplitude);

  // Writing into a directory that does not exist fails with the file error.
  EXPECT_EQ(saved.saveFile(dir.file("no/such/directory/scatterers.bin")), kScattererFileError);
}

} // namespace
} // namespace echo
