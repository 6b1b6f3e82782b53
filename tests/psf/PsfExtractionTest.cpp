/*
 * Tests how PSFs are cut from a synthetic image of reflectors along the axis. The fixture writes
 * that image into a temporary directory through the psftest helpers. extract then runs extractPsfs
 * on it, with grid settings made from the same probe and space. expectedPsf computes, from the
 * analytic pulse and beam placed in the image, what each cut should hold: peak sample, -15 dB and
 * -6 dB line extents, patch lines, column count and width. The tests check the cut geometry and
 * samples, the largest width, the messages and debug arrays at each log level, and the errors
 * raised for spoiled files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/MessageLog.h"
#include "medium/Scatterers.h"
#include "psf/PsfExtraction.h"
#include "psf/PsfTestFixtures.h"
#include "support/TempDir.h"

namespace echo {
namespace {

using psftest::axialPulse;
using psftest::lateralBeam;
using psftest::reflectorSample;

constexpr std::int32_t kLines = 128;
constexpr std::int32_t kSamples = 600;
constexpr float kZMin = 5e-3f;
constexpr float kZMax = 15e-3f;
constexpr std::int32_t kHalfHeight = 12; // trunc(2 cycles x 0.75 x 40 MHz / 5 MHz)

// What the extraction must find for one reflector of the synthetic image,
// derived from the analytic PSF put into it.
struct ExpectedPsf {
  double centre = 0; // sample of the pulse centre
  // Sample just after the envelope maximum, since that is the sample the extraction reports.
  std::int32_t peak = 0;
  // First and last lines above -15 dB; they stay at kLines and -1 when no line gets there.
  std::int32_t first15 = 0;
  std::int32_t last15 = 0;
  // Number of lines above -6 dB.
  std::int32_t count6 = 0;
  // Patch lines of the image from which the PSF is cut, [begin, end).
  std::int32_t begin = 0;
  std::int32_t end = 0;
  // PSF width in 0.1 mm columns.
  std::int32_t columns = 0;
  double width15 = 0;
  double sx = 0;
};

// n is the number of reflectors in the image, i the index of the one to describe, and spread its
// lateral spread in lines.
ExpectedPsf expectedPsf(const Probe& probe, const Space& space, int n, int i, double spread) {
  ExpectedPsf e;
  e.centre = reflectorSample(probe, space, n, i);
  // Envelope maximum of the pulse from sample pairs a quarter period (2
  // samples) apart; the extraction reports the sample after it.
  double best = -1.0;
  const auto around = static_cast<std::int32_t>(e.centre);
  // A window of ±30 samples around the pulse centre holds the envelope maximum.
  for (std::int32_t t = around - 30; t <= around + 30; ++t) {
    const double a = std::fabs(axialPulse(t + 2 - e.centre));
    const double b = std::fabs(axialPulse(t - e.centre));
    // Estimates the envelope as the larger magnitude plus half the smaller one.
    const double envelope = std::max(a, b) + 0.5 * std::min(a, b);
    if (envelope > best) {
      best = envelope;
      e.peak = t + 1;
    }
  }
  e.first15 = kLines;
  e.last15 = -1;
  for (std::int32_t l = 0; l < kLines; ++l) {
    // Lines are offset from the centre line, kLines / 2 = 64.
    const double level = 20.0 * std::log10(lateralBeam(l - kLines / 2, spread));
    if (level > -15.0) {
      e.first15 = std::min(e.first15, l);
      e.last15 = std::max(e.last15, l);
    }
    e.count6 += level > -6.0 ? 1 : 0;
  }
  const double pitch = probe.pitch;
  e.width15 = (e.last15 - e.first15) * 0.5 * pitch;
  // The patch spans three times the -15 dB extent about the centre line, clamped to 1 ... kLines.
  // For 60 ... 68: 3 x 61 - 128 = 55 and 3 x 69 - 128 = 79.
  e.begin = std::max(1, 3 * (e.first15 + 1) - kLines);
  e.end = std::min(kLines, 3 * (e.last15 + 1) - kLines);
  // Three half-spans in 0.1 mm steps, rounded to the nearest column.
  e.columns = static_cast<std::int32_t>(e.width15 * 3.0 * 10000.0 + 0.5);
  // The -6 dB width runs from the first line above -6 dB to the last, one pitch less than the line
  // count.
  e.sx = (e.count6 - 1) * pitch;
  return e;
}

class PsfExtractionTest : public ::testing::Test {
protected:
  // Writes the image of reflectors with the given lateral spreads (lines).
  void writeReflectors(const std::vector<double>& spreads) {
    // 128 lines of 600 samples covering 5 ... 15 mm in depth.
    psftest::describeAcquisition(probe, space, kLines, kSamples, kZMin, kZMax);
    psftest::writeImage(imageFile, probe, space,
                        psftest::axialReflectorImage(probe, space, spreads));
  }
  ErrorCode extract(std::int32_t n) {
    return extractPsfs(makePsfGridSettings(n, probe, space), imageFile, n, psfs, probe, space,
                       scatterers, log);
  }

  testing::TempDir dir;
  // dir is declared first, so the temporary directory exists when this path is built from it.
  std::string imageFile = dir.file("axial.nlrf");
  Probe probe;
  Space space;
  Scatterers scatterers;
  MessageLog log;
  std::vector<PointSpreadFunction> psfs;
};

TEST_F(PsfExtractionTest, CutsEachPsfAtItsEchoPeakWithTheBeamWidthsOfTheImage) {
  // The PSF nearest the probe is the wider one: it sets the common grid but
  // takes no part in the largest width.
  const std::vector<double> spreads = {2.4, 1.5};
  writeReflectors(spreads);
  log.setLevel(0);
  ASSERT_EQ(extract(2), kSuccess);
  ASSERT_EQ(psfs.size(), 2u);

  const ExpectedPsf wide = expectedPsf(probe, space, 2, 0, spreads[0]);
  // The example of a -15 dB extent over lines 60 ... 68 of 128.
  EXPECT_EQ(wide.first15, 60);
  EXPECT_EQ(wide.last15, 68);
  EXPECT_EQ(wide.begin, 55);
  EXPECT_EQ(wide.end, 79);

  ASSERT_EQ(scatterers.count, 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const ExpectedPsf e = expectedPsf(probe, space, 2, i, spreads[static_cast<std::size_t>(i)]);
    const PointSpreadFunction& psf = psfs[static_cast<std::size_t>(i)];
    // Two reflectors split the 10 mm depth range into halves, one at the centre of each: 7.5 and
    // 12.5 mm.
    EXPECT_NEAR(scatterers.z[static_cast<std::size_t>(i)], double{kZMin} + (i + 0.5) * 5e-3, 1e-8);
    EXPECT_NEAR(psf.sx, e.sx, 1e-9);
    EXPECT_EQ(psf.sxCopy, psf.sx);
    // The largest width is that of the narrower, deeper PSF, for both PSFs, because the nearest
    // one is left out.
    EXPECT_NEAR(psf.maxSx, expectedPsf(probe, space, 2, 1, spreads[1]).sx, 1e-9);
    EXPECT_EQ(psf.maxSxCopy, psf.maxSx);
    EXPECT_EQ(psf.ownHeight, 2 * kHalfHeight + 1);
    EXPECT_EQ(psf.ownWidth, e.columns);
    // All PSFs share the grid of the widest.
    EXPECT_EQ(psf.width, wide.columns);
    EXPECT_EQ(psf.height, 2 * kHalfHeight + 1);
    ASSERT_EQ(psf.data.size(), static_cast<std::size_t>(psf.width * psf.height));
    for (std::int32_t r = 0; r < psf.height; ++r) {
      EXPECT_EQ(psf.zAxis[static_cast<std::size_t>(r)],
                static_cast<float>(wide.peak - kHalfHeight + r));
    }

    // Column k holds the RF of the last patch line at or left of its position.
    const double pitch = probe.pitch;
    for (std::int32_t k = 0; k < psf.width; ++k) {
      // Column k lies k x 0.1 mm from the left edge, which is three half-spans of this PSF left of
      // the axis.
      const double x = k / 10000.0 - 1.5 * e.width15;
      if (k < e.columns) {
        EXPECT_NEAR(psfs[0].xAxis[static_cast<std::size_t>(k)], k / 10000.0 - 1.5 * wide.width15,
                    1e-7);
      }
      std::int32_t line = 0;
      // Keeps the last patch line whose lateral position is at or left of x.
      for (std::int32_t l = 0; l < e.end - e.begin; ++l) {
        if ((e.begin + l - kLines / 2) * pitch <= x) {
          line = l;
        }
      }
      for (std::int32_t r = 0; r < psf.height; ++r) {
        // Columns past the PSF's own width are padding on the common grid and stay zero.
        const double expected = k < e.columns ? lateralBeam(e.begin + line - kLines / 2,
                                                            spreads[static_cast<std::size_t>(i)]) *
                                                    axialPulse(e.peak - kHalfHeight + r - e.centre)
                                              : 0.0;
        ASSERT_NEAR(psf.data[static_cast<std::size_t>(r * psf.width + k)], expected, 2e-6)
            << "row " << r << " column " << k;
      }
    }
  }
}

TEST_F(PsfExtractionTest, WithOnePsfTheLargestWidthIsZero) {
  writeReflectors({2.0});
  log.setLevel(0);
  ASSERT_EQ(extract(1), kSuccess);
  ASSERT_EQ(psfs.size(), 1u);
  EXPECT_GT(psfs[0].sx, 0.0f);
  // The nearest PSF is excluded from the largest width, so with a single PSF nothing is left and
  // the value is zero.
  EXPECT_EQ(psfs[0].maxSx, 0.0f);
  EXPECT_EQ(psfs[0].maxSxCopy, 0.0f);
}

// Reads a 2-D array file: int32 width, int32 height, then the values.
std::vector<float> readArray2d(const std::string& path, std::int32_t& width, std::int32_t& height) {
  std::ifstream in(path, std::ios::binary);
  in.read(reinterpret_cast<char*>(&width), sizeof width);
  in.read(reinterpret_cast<char*>(&height), sizeof height);
  // A negative product reads no values, and any short read gives an empty vector.
  std::vector<float> values(static_cast<std::size_t>(std::max(width * height, 0)));
  in.read(reinterpret_cast<char*>(values.data()),
          static_cast<std::streamsize>(values.size() * sizeof(float)));
  return in ? values : std::vector<float>{};
}

// Level 2 prints nothing and writes no debug array. Level 3 adds progress messages and a debug
// array per PSF. Level 4 adds the figures of each cut: 9 lines above -15 dB, patch 55 ... 79 of 24
// lines, and 5 lines above -6 dB.
TEST_F(PsfExtractionTest, MessagesAndDebugArraysFollowTheLogLevel) {
  writeReflectors({2.4, 1.5});
  // The debug arrays are written to the working directory, so they land in the temporary one.
  psftest::ScopedWorkingDirectory inDir(dir.path());
  const std::string debugFile = "test_psf_interp_1bis.bin";

  log.setLevel(2);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(extract(2), kSuccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_FALSE(std::filesystem::exists(debugFile));

  log.setLevel(3);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(extract(2), kSuccess);
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(
      output.rfind("PAS : \t BEGINNING OF EXTRACT PSF \nPAS : \t Reading the header part \n", 0),
      0u);
  for (const char* text :
       {"PAS : \t header[11] =128 \nPAS : \t Nz= 600 \nPAS : \t size_img_height = 519 \n",
        "PAS : \t height psf = 25 \n", "\nPAS : \t Extraction of PSF number 1\n",
        "\nPAS : \t End of the extraction without the FLCC format\n\n\n",
        "\t\tSaving file in test_psf_interp_0bis.bin\n"}) {
    EXPECT_NE(output.find(text), std::string::npos) << text;
  }
  EXPECT_EQ(output.find("extract ith PSF"), std::string::npos);
  std::int32_t width = 0;
  std::int32_t height = 0;
  // The file ending in 1bis holds PSF index 1.
  EXPECT_EQ(readArray2d(debugFile, width, height), psfs[1].data);
  EXPECT_EQ(width, psfs[1].width);
  EXPECT_EQ(height, psfs[1].height);

  log.setLevel(4);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(extract(2), kSuccess);
  output = ::testing::internal::GetCapturedStdout();
  const std::string columns = std::to_string(psfs[0].ownWidth);
  for (const std::string& text : std::vector<std::string>{
           "\t PAS extract ith PSF : count_is_amplitude_15 = 9 \n",
           "\t PAS extract ith PSF : begin_ind = 55 \n", "\t PAS extract ith PSF : end_ind = 79 \n",
           "\t PAS extract ith PSF : size s_psf = 24 \n",
           "\t PAS  extract ith PSF : size x_psf = " + columns + " \n",
           "\t PAS extract ith PSF : count_is_amplitude_6 = 5 \n"}) {
    EXPECT_NE(output.find(text), std::string::npos) << text;
  }
}

// Rewrites header word `word` of an .nlrf file.
void setHeaderWord(const std::string& path, int word, float value) {
  std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
  // Header words are four bytes each.
  file.seekp(4 * word);
  file.write(reinterpret_cast<const char*>(&value), sizeof value);
}

TEST_F(PsfExtractionTest, RefusesImagesItCannotCutPsfsFrom) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> spoil;
    std::int32_t n;
    ErrorCode code;
    const char* message;
  };
  // Each case writes a valid two-reflector image, spoils it, and expects the given error code and
  // a message containing the given text. The search-window case changes nothing in the file: it
  // asks for 8 PSFs.
  const std::vector<Case> cases = {
      {"missing", [](const std::string& f) { std::filesystem::remove(f); }, 2, kNlrfFileError,
       "PAS : \t  ERROR OPENNING NLRF FILE \n"},
      {"truncated",
       [](const std::string& f) {
         // 72 header bytes, then one float short of the full 128 x 600 image.
         std::filesystem::resize_file(f, 72 + 4 * (kLines * kSamples - 1));
       },
       2, kNlrfFileError, "Error in the nlrf file"},
      {"two channels", [](const std::string& f) { setHeaderWord(f, 10, 2.0f); }, 2,
       kPsfExtractionFailed, "one beamformed channel"},
      {"line counts differ", [](const std::string& f) { setHeaderWord(f, 8, 64.0f); }, 2,
       kPsfExtractionFailed, "differs from word 11"},
      {"search window above the image", [](const std::string&) {}, 8, kPsfExtractionFailed,
       "search window"},
      {"pulse longer than the image", [](const std::string& f) { setHeaderWord(f, 16, 30.0f); }, 2,
       kPsfExtractionFailed, "patch"},
      {"no echo",
       [this](const std::string& f) {
         // An all-zero image of the right size holds no echo to cut around.
         psftest::writeImage(f, probe, space,
                             std::vector<float>(static_cast<std::size_t>(kLines * kSamples), 0.0f));
       },
       2, kPsfExtractionFailed, "no echo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The previous case spoiled the file, so it is written again each time.
    writeReflectors({2.4, 1.5});
    c.spoil(imageFile);
    log.setLevel(3);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(extract(c.n), c.code);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find(c.message), std::string::npos);
  }
}

} // namespace
} // namespace echo
