/*
 * Tests the pressure-field file format, its tapering of the time-resolved field and its bilinear
 * resampling onto a computation grid. Each file test writes with writeFieldFile or writes a
 * hand-built byte image, reads it back with readFieldFile, and compares the bytes word by word.
 * The layout these tests pin is seven int32 header words (nbX, nbY, planes, time samples,
 * peak-array count, full-field flag, reduced-field flag), then the x, y and plane axes, the peak
 * arrays and any time fields. The resampling tests build peaks from a bilinear map, which
 * interpolation reproduces exactly, so any error shows up against a closed-form value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "propagation/BilinearResample.h"
#include "propagation/PressureField.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// Files of one test in a fresh directory, removed afterwards.
class PressureFieldFile : public ::testing::Test {
protected:
  // Every name resolves inside this fixture's own temporary directory, so tests never share or
  // leave files.
  std::string path(const char* name) const { return dir_.file(name); }

  testing::TempDir dir_;
};

// Reads the whole file as raw bytes; a missing file gives an empty vector.
std::vector<char> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const std::string& path, const std::vector<char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Little-endian image of a pressure-field file built word by word.
struct RawFile {
  std::vector<char> bytes;
  // Appends each value as a 4-byte int32, the form of the header words.
  void words(std::initializer_list<std::int32_t> values) {
    for (const std::int32_t v : values) {
      append(&v, sizeof v);
    }
  }
  // Appends count floats first, first + 1, …, so each array in the image holds distinct,
  // predictable values.
  void floats(std::size_t count, float first) {
    for (std::size_t i = 0; i < count; ++i) {
      const float v = first + static_cast<float>(i);
      append(&v, sizeof v);
    }
  }
  // Copies the host's in-memory bytes as they are, so the image matches what the writer emits on
  // the same machine.
  void append(const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    bytes.insert(bytes.end(), p, p + size);
  }
};

// Returns the index-th 4-byte word. Index 3 is the fourth header word (time samples) and index 4
// is the peak-array count.
std::int32_t wordAt(const std::vector<char>& bytes, std::size_t index) {
  std::int32_t v = 0;
  std::memcpy(&v, bytes.data() + 4 * index, sizeof v);
  return v;
}

void fillCounting(std::vector<float>& values, float first) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = first + static_cast<float>(i);
  }
}

// A 3 x 2 x 4 field with distinct values everywhere.
PressureField smallField() {
  PressureField field;
  // 3 x 2 x 4 gives 24 points per peak array. The axes become -1..1, 10..11 and 0..3, and the
  // peaks become 100..123 and 200..223.
  field.allocate(3, 2, 4);
  fillCounting(field.xAxis, -1.0f);
  fillCounting(field.yAxis, 10.0f);
  fillCounting(field.planeZ, 0.0f);
  fillCounting(field.peakLinear, 100.0f);
  fillCounting(field.peakNonlinear, 200.0f);
  return field;
}

TEST_F(PressureFieldFile, PeaksOnlyFileHasItsHeaderAndEndsAfterTheNonlinearPeaks) {
  PressureField field = smallField();
  MessageLog log;
  field.setLog(log);
  const std::string file = path("field_000.bin");
  ::testing::internal::CaptureStdout();
  // Both include flags are set, but no time field is in memory, so flags 6 and 7 must still be
  // written as 0.
  ASSERT_EQ(field.writeFieldFile(file, true, true), kSuccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Write the pressure field in the file " + file + "\n");

  const std::vector<char> bytes = fileBytes(file);
  // Header 7, axes 3 + 2 + 4, and two peak arrays of 24 each: 64 words, or 256 bytes.
  ASSERT_EQ(bytes.size(), 4u * (7 + 3 + 2 + 4 + 2 * 24));
  // The fourth word is 1 time sample and the fifth is 2 peak arrays (linear and nonlinear, no
  // third).
  const std::int32_t header[] = {3, 2, 4, 1, 2, 0, 0};
  for (std::size_t i = 0; i < 7; ++i) {
    EXPECT_EQ(wordAt(bytes, i), header[i]) << "word " << i + 1;
  }
  RawFile expected;
  expected.words({3, 2, 4, 1, 2, 0, 0});
  expected.floats(3, -1.0f);
  expected.floats(2, 10.0f);
  expected.floats(4, 0.0f);
  expected.floats(24, 100.0f);
  expected.floats(24, 200.0f);
  EXPECT_EQ(bytes, expected.bytes);

  PressureField read;
  read.setLog(log);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(read.readFieldFile(file), kSuccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Opening of the pressure field file located at " + file + "\n");
  EXPECT_EQ(read.nbX, 3);
  EXPECT_EQ(read.nbY, 2);
  EXPECT_EQ(read.nbPlanes, 4);
  // A peaks-only file has its field planes set equal to its peak planes, so fieldZ reads back as
  // planeZ.
  EXPECT_EQ(read.nbFieldPlanes, 4);
  EXPECT_EQ(read.nbT, 1);
  EXPECT_FALSE(read.hasPeakExtra);
  EXPECT_EQ(read.xAxis, field.xAxis);
  EXPECT_EQ(read.yAxis, field.yAxis);
  EXPECT_EQ(read.planeZ, field.planeZ);
  EXPECT_EQ(read.fieldZ, field.planeZ);
  EXPECT_EQ(read.peakLinear, field.peakLinear);
  EXPECT_EQ(read.peakNonlinear, field.peakNonlinear);
  EXPECT_TRUE(read.fullField.empty());
  EXPECT_TRUE(read.reducedField.empty());
}

TEST_F(PressureFieldFile, FileWithThirdPeakAndTimeFieldsIsReproducedWhenWrittenAgain) {
  // nbX 2, nbY 1, 3 planes, 4 time samples, three peak arrays, both time fields.
  RawFile raw;
  // The header announces 3 peak arrays, a full field and a reduced field. The third peak array
  // lands in peakExtra and sets hasPeakExtra.
  raw.words({2, 1, 3, 4, 3, 1, 1});
  raw.floats(2, 0.5f);
  raw.floats(1, 0.0f);
  raw.floats(3, 1.0f);
  raw.floats(6, 10.0f);
  raw.floats(6, 20.0f);
  raw.floats(6, 30.0f);
  // The full field holds nbX * nbY * planes * samples = 24 values, 40..63.
  raw.floats(2 * 1 * 3 * 4, 40.0f);
  // 24 more values, 90..113, make up the reduced field that follows the full one.
  raw.floats(2 * 3 * 4, 90.0f);
  const std::string source = path("in.bin");
  writeBytes(source, raw.bytes);

  PressureField field;
  ASSERT_EQ(field.readFieldFile(source), kSuccess);
  EXPECT_TRUE(field.hasPeakExtra);
  EXPECT_EQ(field.nbT, 4);
  EXPECT_EQ(field.peakExtra, (std::vector<float>{30, 31, 32, 33, 34, 35}));
  ASSERT_EQ(field.fullField.size(), 24u);
  EXPECT_EQ(field.fullField.front(), 40.0f);
  EXPECT_EQ(field.fullField.back(), 63.0f);
  ASSERT_EQ(field.reducedField.size(), 24u);
  EXPECT_EQ(field.reducedField.front(), 90.0f);

  const std::string copy = path("out.bin");
  // Rewriting must reproduce the input byte for byte, including the third peak array and both time
  // fields.
  ASSERT_EQ(field.writeFieldFile(copy, true, true), kSuccess);
  EXPECT_EQ(fileBytes(copy), raw.bytes);

  // Without the include flags the time fields stay out, but word 4 still
  // reports the time samples held in memory, however many they are.
  field.nbT = 1000;
  // With both flags false, only the header, the axes and the three peak arrays remain: 4 * (7 + 6
  // + 18) bytes.
  ASSERT_EQ(field.writeFieldFile(copy, false, false), kSuccess);
  const std::vector<char> peaksOnly = fileBytes(copy);
  EXPECT_EQ(peaksOnly.size(), 4u * (7 + 2 + 1 + 3 + 3 * 6));
  EXPECT_EQ(wordAt(peaksOnly, 3), 1000);
  EXPECT_EQ(wordAt(peaksOnly, 4), 3);
  EXPECT_EQ(wordAt(peaksOnly, 5), 0);
  EXPECT_EQ(wordAt(peaksOnly, 6), 0);
  PressureField peaks;
  ASSERT_EQ(peaks.readFieldFile(copy), kSuccess);
  EXPECT_EQ(peaks.nbT, 1000);
  EXPECT_EQ(peaks.peakExtra, field.peakExtra);
  EXPECT_TRUE(peaks.fullField.empty());
}

TEST_F(PressureFieldFile, FullFieldRoundTrip) {
  PressureField field = smallField();
  field.nbT = 5;
  field.fullField.resize(3 * 2 * 4 * 5);
  fillCounting(field.fullField, -50.0f);
  const std::string file = path("full.bin");
  ASSERT_EQ(field.writeFieldFile(file, true, true), kSuccess);
  const std::vector<char> bytes = fileBytes(file);
  EXPECT_EQ(wordAt(bytes, 3), 5);
  EXPECT_EQ(wordAt(bytes, 5), 1);
  EXPECT_EQ(wordAt(bytes, 6), 0); // no reduced field in memory

  PressureField read;
  ASSERT_EQ(read.readFieldFile(file), kSuccess);
  EXPECT_EQ(read.nbT, 5);
  EXPECT_EQ(read.fullField, field.fullField);
  EXPECT_TRUE(read.reducedField.empty());
  EXPECT_EQ(read.peakNonlinear, field.peakNonlinear);
}

TEST_F(PressureFieldFile, TruncatedOrMalformedFilesAreRefusedAndLeaveTheFieldReleased) {
  const std::string good = path("good.bin");
  // Writes a valid peaks-only file of 256 bytes. Each case below truncates or corrupts this one
  // file.
  ASSERT_EQ(smallField().writeFieldFile(good, false, false), kSuccess);
  const std::vector<char> complete = fileBytes(good);

  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"last value missing", {complete.begin(), complete.end() - 4}});
  // 28 bytes is exactly the seven header words, with no axes after them.
  cases.push_back({"header only", {complete.begin(), complete.begin() + 28}});
  cases.push_back({"half a header", {complete.begin(), complete.begin() + 10}});
  // Returns a copy of the good file with one header word replaced, so each case breaks just one
  // check.
  const auto withWord = [&](std::size_t index, std::int32_t value) {
    std::vector<char> bytes = complete;
    std::memcpy(bytes.data() + 4 * index, &value, sizeof value);
    return bytes;
  };
  cases.push_back({"negative nbX", withWord(0, -3)});
  cases.push_back({"zero planes", withWord(2, 0)});
  // 2^30 rows of y cannot fit in the file's length, so the reader must refuse the file rather than
  // try to allocate.
  cases.push_back({"absurd nbY", withWord(1, 1 << 30)});
  cases.push_back({"four peak arrays", withWord(4, 4)});
  cases.push_back({"full field flag 2", withWord(5, 2)});
  // Flag 7 promises a reduced field that the bytes never hold, so the read runs out of data.
  cases.push_back({"reduced field announced but absent", withWord(6, 1)});

  for (const Case& c : cases) {
    const std::string file = path("bad.bin");
    writeBytes(file, c.bytes);
    PressureField field = smallField();
    // The field starts out full and flagged, so the checks below can see that a failed read
    // releases every array and clears the flag.
    field.hasPeakExtra = true;
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(field.readFieldFile(file), kFieldFileReadError) << c.what;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "The pressure field file " + file + " is truncated or malformed\n")
        << c.what;
    EXPECT_TRUE(field.xAxis.empty() && field.planeZ.empty() && field.peakLinear.empty() &&
                field.peakNonlinear.empty() && field.peakExtra.empty())
        << c.what;
    EXPECT_FALSE(field.hasPeakExtra) << c.what;
  }
}

TEST_F(PressureFieldFile, MissingFileOrDirectoryLeavesTheFieldAsItWas) {
  PressureField field = smallField();
  // A file that cannot be opened, unlike a malformed one, leaves the field exactly as it was.
  EXPECT_EQ(field.readFieldFile(path("absent.bin")), kFieldFileReadError);
  EXPECT_EQ(field.peakLinear, smallField().peakLinear);

  const std::string unwritable = path("no_such_dir/field_000.bin");
  // The write fails because the directory does not exist, and no partial file is created.
  EXPECT_EQ(field.writeFieldFile(unwritable, false, false), kFieldFileWriteError);
  EXPECT_FALSE(std::filesystem::exists(unwritable));
}

TEST(PressureField, TaperIsOneInsideAndFallsToZeroAtBothEndsOfA101SampleWindow) {
  PressureField field;
  field.allocate(2, 1, 3);
  field.fullField.assign(2 * 1 * 3 * 101, 1.0f);
  // The call is given 3 field planes down to 0.04, with 101 samples. The test pins fieldZ at even
  // spacing 0, 0.02, 0.04, and a 10-sample raised-cosine ramp at each end.
  field.windowFullField(3, 101, 0.04f);

  EXPECT_EQ(field.nbFieldPlanes, 3);
  EXPECT_EQ(field.nbT, 101);
  EXPECT_EQ(field.fieldZ, (std::vector<float>{0.0f, 0.02f, 0.04f}));
  // Each time step holds 2 * 1 * 3 = 6 values, with time as the outermost index. Offset 5 is the
  // last point of step k.
  const auto weight = [&](std::size_t k) { return field.fullField[k * 6 + 5]; };
  for (std::size_t k = 10; k <= 90; ++k) {
    EXPECT_EQ(weight(k), 1.0f) << "sample " << k;
  }
  EXPECT_NEAR(weight(0), 0.0f, 1e-6);
  EXPECT_NEAR(weight(100), 0.0f, 1e-6);
  // Half-way through each ramp the raised cosine is one half.
  EXPECT_NEAR(weight(5), 0.5f, 1e-6);
  EXPECT_NEAR(weight(95), 0.5f, 1e-6);
  // The first ramp rises strictly and mirrors the last one, e.g. weight(3) equals weight(97).
  for (std::size_t k = 0; k < 10; ++k) {
    EXPECT_LT(weight(k), weight(k + 1));
    EXPECT_NEAR(weight(k), weight(100 - k), 1e-6f) << "sample " << k;
    EXPECT_EQ(field.fullField[k * 6], weight(k)) << "every sample of a time step is weighted";
  }
}

// A bilinear map a + b x + c z + d x z is reproduced exactly by bilinear
// interpolation and by linear extrapolation from the first cell.
float bilinearMap(float x, float z, float offset) {
  return offset + 2.0f * x - 3.0f * z + 0.5f * x * z;
}

TEST(BilinearResample, InterpolatesInsideExtrapolatesBeforeTheFirstCellAndHoldsBeyondTheLast) {
  const std::vector<float> sx = {0.0f, 1.0f, 3.0f};
  const std::vector<float> sz = {1.0f, 2.0f, 4.0f, 5.0f};
  std::vector<float> source(sx.size() * sz.size());
  for (std::size_t j = 0; j < sz.size(); ++j) {
    for (std::size_t i = 0; i < sx.size(); ++i) {
      source[i + sx.size() * j] = bilinearMap(sx[i], sz[j], 7.0f);
    }
  }
  // -0.5 lies before the first column and is extrapolated from the first cell. 4.5 lies beyond the
  // last column, so its value is held at x = 3.
  const std::vector<float> tx = {-0.5f, 0.0f, 0.25f, 2.0f, 3.0f, 4.5f};
  // z = 0 lies before the first row at 1 and is extrapolated. z = 6 is held at the last row, 5.
  const std::vector<float> tz = {0.0f, 1.0f, 1.5f, 4.5f, 5.0f, 6.0f};
  std::vector<float> out(tx.size() * tz.size());
  bilinearResample(sx.data(), 3, sz.data(), 4, source.data(), tx.data(), 6, tz.data(), 6,
                   out.data());
  for (std::size_t b = 0; b < tz.size(); ++b) {
    for (std::size_t a = 0; a < tx.size(); ++a) {
      // Only the upper end is clamped, because below the first cell the linear extrapolation of a
      // bilinear map is still exact.
      const float expected = bilinearMap(std::min(tx[a], 3.0f), std::min(tz[b], 5.0f), 7.0f);
      EXPECT_NEAR(out[a + tx.size() * b], expected, 1e-5f) << "x " << tx[a] << " z " << tz[b];
    }
  }
}

// Peaks of a 5 x 2 x 4 field following bilinearMap, one offset per y row.
PressureField bilinearField() {
  PressureField field;
  field.allocate(5, 2, 4);
  // Columns lie 1 mm apart and planes 10 mm apart. Values are indexed ix + 5 * (iy + 2 * l).
  field.xAxis = {-2e-3f, -1e-3f, 0.0f, 1e-3f, 2e-3f};
  field.planeZ = {0.0f, 10e-3f, 20e-3f, 30e-3f};
  for (std::size_t l = 0; l < 4; ++l) {
    for (std::size_t iy = 0; iy < 2; ++iy) {
      for (std::size_t ix = 0; ix < 5; ++ix) {
        // Millimetres keep x and z of order one, so the map stays well away from float rounding.
        const float x = field.xAxis[ix] * 1000.0f;
        const float z = field.planeZ[l] * 1000.0f;
        // Each y row uses its own offset (100 and 200 for the linear peaks, -50 and -100 for the
        // nonlinear ones), so mixing up rows would show.
        field.peakLinear[ix + 5 * (iy + 2 * l)] = bilinearMap(x, z, 100.0f * float(iy + 1));
        field.peakNonlinear[ix + 5 * (iy + 2 * l)] = -bilinearMap(x, z, 50.0f * float(iy + 1));
      }
    }
  }
  // Setting this flag lets the resampling tests check that the third peak array is dropped.
  field.hasPeakExtra = true;
  return field;
}

Space spaceGrid() {
  Space space;
  space.nbX = 5;
  // The target columns are shifted by 0.5 mm. The last one, 2.5 mm, lies beyond the source's 2 mm
  // and is held there.
  space.xAxis = {-1.5e-3f, -0.5e-3f, 0.5e-3f, 1.5e-3f, 2.5e-3f};
  // Before the first plane, inside, on the last plane and beyond it.
  space.zAxis = {-5e-3f, 5e-3f, 12e-3f, 30e-3f, 45e-3f};
  space.nbZ = 5;
  return space;
}

void expectResampledOnto(const PressureField& field, const std::vector<float>& targetX,
                         const Space& space) {
  ASSERT_EQ(field.peakLinear.size(), 5u * 2 * 5);
  for (std::size_t iz = 0; iz < 5; ++iz) {
    for (std::size_t iy = 0; iy < 2; ++iy) {
      for (std::size_t ix = 0; ix < 5; ++ix) {
        // Beyond the last source column or plane the last value is held.
        const float x = std::min(targetX[ix], 2e-3f) * 1000.0f;
        // The -5 mm plane is extrapolated from the first two planes, 0 and 10 mm. The 45 mm plane
        // is held at 30 mm.
        const float z = std::min(space.zAxis[iz], 30e-3f) * 1000.0f;
        // The output is 5 columns x 2 rows x 5 target planes, indexed the same way as the source.
        const std::size_t at = ix + 5 * (iy + 2 * iz);
        EXPECT_NEAR(field.peakLinear[at], bilinearMap(x, z, 100.0f * float(iy + 1)), 2e-4f)
            << ix << " " << iy << " " << iz;
        EXPECT_NEAR(field.peakNonlinear[at], -bilinearMap(x, z, 50.0f * float(iy + 1)), 2e-4f)
            << ix << " " << iy << " " << iz;
      }
    }
  }
}

TEST(PressureField, ResampleToSpaceReplacesBothAxesForAFocusedLinearProbe) {
  PressureField field = bilinearField();
  const Space space = spaceGrid();
  Probe probe;
  probe.transmitFocusZ = 30e-3f;
  // This is a linear array with a positive focus, so both the lateral axis and the planes are
  // replaced by the grid's.
  ASSERT_EQ(field.resampleToSpace(probe, space), kSuccess);
  EXPECT_EQ(field.nbPlanes, 5);
  // nbPlanes follows the 5 target depths, while nbFieldPlanes keeps the 4 of the computed field.
  EXPECT_EQ(field.nbFieldPlanes, 4);
  EXPECT_EQ(field.planeZ, space.zAxis);
  EXPECT_EQ(field.xAxis, space.xAxis);
  EXPECT_FALSE(field.hasPeakExtra);
  EXPECT_TRUE(field.peakExtra.empty());
  expectResampledOnto(field, space.xAxis, space);
}

TEST(PressureField, ResampleToSpaceKeepsTheLateralAxisOfSteeredOrDivergingFields) {
  const Space space = spaceGrid();
  struct Case {
    const char* what;
    bool phased;
    float focusZ;
  };
  for (const Case& c :
       {Case{"phased array", true, 30e-3f}, Case{"diverging wave", false, -10e-3f}}) {
    PressureField field = bilinearField();
    const std::vector<float> ownX = field.xAxis;
    Probe probe;
    probe.phasedArrayScan = c.phased;
    probe.transmitFocusZ = c.focusZ;
    ASSERT_EQ(field.resampleToSpace(probe, space), kSuccess) << c.what;
    // For a phased scan or a negative focus, the columns stay at the field's own x. Only the depth
    // is resampled.
    EXPECT_EQ(field.xAxis, ownX) << c.what;
    EXPECT_EQ(field.planeZ, space.zAxis) << c.what;
    expectResampledOnto(field, ownX, space);
  }
}

TEST(PressureField, ResampleToSpaceWithFocusAtZeroMovesThePeaksButNotTheAxis) {
  PressureField field = bilinearField();
  const std::vector<float> ownX = field.xAxis;
  const Space space = spaceGrid();
  Probe probe;
  // The probe's focus is left at its default of zero. The test expects the peaks to be moved onto
  // the grid's columns, with xAxis still holding the field's own values.
  ASSERT_EQ(field.resampleToSpace(probe, space), kSuccess);
  EXPECT_EQ(field.xAxis, ownX);
  expectResampledOnto(field, space.xAxis, space);
}

TEST(PressureField, ResampleToSpaceRefusesAGridThatDoesNotMatchTheField) {
  PressureField field = bilinearField();
  Space space = spaceGrid();
  // With 4 grid columns against nbX = 5, the grid no longer matches the field.
  space.xAxis.pop_back();
  Probe probe;
  probe.transmitFocusZ = 30e-3f;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(field.resampleToSpace(probe, space), kInvalidSettings);
  EXPECT_FALSE(::testing::internal::GetCapturedStdout().empty());
  // A refused grid changes nothing: the peaks and the plane count are the same as before the call.
  EXPECT_EQ(field.peakLinear, bilinearField().peakLinear);
  EXPECT_EQ(field.nbPlanes, 4);
}

} // namespace
} // namespace echo
