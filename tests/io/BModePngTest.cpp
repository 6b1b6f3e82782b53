#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "io/BModePng.h"
#include "support/PngPicture.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// Four vertical traces 0.5 mm apart from 10 to 30 mm deep, 1001 samples
// 20 um apart: square pixels of one sample, 100 x 1000 of them.
constexpr int kSamples = 1001;
constexpr float kRangeStep = 20e-6f;
constexpr float kCentreFrequency = 4e6f;
constexpr float kSamplingFrequency = 40e6f;

ImageGeometry fourVerticalTraces() {
  ImageGeometry geometry;
  for (int i = 0; i < 4; ++i) {
    geometry.traces.push_back({(static_cast<float>(i) - 1.5f) * 0.5e-3f, 0.0f, 0.0f, 1.0f, 10e-3f});
  }
  geometry.rangeStep = kRangeStep;
  geometry.traceWidth = 0.5e-3f;
  geometry.scanName = "linear";
  return geometry;
}

class BModePngTest : public ::testing::Test {
protected:
  ErrorCode write(const std::vector<float>& traces, const PngPictureOptions& options,
                  std::string& printed) {
    ::testing::internal::CaptureStdout();
    const ErrorCode code = writeBModePng(name_, traces, kSamples, fourVerticalTraces(),
                                         kCentreFrequency, kSamplingFrequency, options);
    printed = ::testing::internal::GetCapturedStdout();
    return code;
  }

  testing::TempDir dir_;
  std::string name_ = dir_.file("img_merge.png");
};

// A 4 MHz burst on the third trace (x = 0.25 mm) centred at sample 500 (20 mm)
// is the brightest spot of the picture, where that trace and depth lie.
TEST_F(BModePngTest, EchoLandsWhereItsTraceAndDepthAreWithSquarePixels) {
  std::vector<float> traces(4 * kSamples, 0.0f);
  for (int k = 440; k <= 560; ++k) {
    const double t = (k - 500) / static_cast<double>(kSamplingFrequency);
    const double window = std::exp(-std::pow(t * static_cast<double>(kCentreFrequency) / 1.5, 2));
    traces[2 * kSamples + k] = static_cast<float>(window * std::sin(2 * M_PI * 4e6 * t));
  }
  std::string printed;
  ASSERT_EQ(write(traces, {}, printed), kSuccess);
  EXPECT_EQ(printed, "saving png file in " + name_ + "\n");

  const testing::PngPicture picture = testing::readPng(name_);
  ASSERT_TRUE(picture.valid);
  EXPECT_EQ(picture.width, 100u); // 2 mm wide: four traces and half a spacing either side
  EXPECT_EQ(picture.height, 1000u);
  EXPECT_EQ(picture.pixelsPerMetreX, 50000u);
  EXPECT_EQ(picture.pixelsPerMetreY, 50000u);
  EXPECT_EQ(picture.texts.at("Scan"), "linear");
  EXPECT_EQ(picture.texts.at("Width"), "2.000 mm");
  EXPECT_EQ(picture.texts.at("Depth"), "20.000 mm");
  EXPECT_EQ(picture.texts.at("Lateral range"), "-1.000 mm to 1.000 mm");
  EXPECT_EQ(picture.texts.at("Depth range"), "10.000 mm to 30.000 mm");
  EXPECT_EQ(picture.texts.at("Dynamic range"), "40 dB");

  const auto [bestColumn, bestRow] = picture.brightest();
  EXPECT_EQ(picture.at(bestColumn, bestRow), 255);
  EXPECT_NEAR(bestColumn, 62.0, 0.5); // x = -1 mm + 62.5 pixels of 20 um = 0.25 mm
  EXPECT_NEAR(bestRow, 500.0, 3.0);
  // Far from the trace and the burst: black.
  EXPECT_EQ(picture.at(10, 500), 0);
  EXPECT_EQ(picture.at(62, 100), 0);
}

// Traces of constant amplitude have a flat envelope: the grey levels show the
// time-gain compensation (dB per cm of range, 0 dB at the deepest sample) on
// the dynamic range.
TEST_F(BModePngTest, TimeGainCompensationAndDynamicRange) {
  const std::vector<float> traces(4 * kSamples, 1.0f);
  struct Case {
    float dynamicRange;
    float gain;    // dB/cm
    int rowAt15Mm; // 15 dB below the deepest row for 10 dB/cm
    int rowAt20Mm;
  };
  const Case cases[] = {
      {40.0f, 0.0f, 255, 255},
      {40.0f, 10.0f, 159, 191}, // (40 - 15) / 40 * 255, (40 - 10) / 40 * 255
      {20.0f, 10.0f, 63, 127},
  };
  for (const Case& c : cases) {
    std::string printed;
    ASSERT_EQ(write(traces, {c.dynamicRange, c.gain}, printed), kSuccess);
    const testing::PngPicture picture = testing::readPng(name_);
    ASSERT_TRUE(picture.valid);
    EXPECT_NEAR(picture.at(50, 250), c.rowAt15Mm, 2) << c.dynamicRange << " dB, " << c.gain;
    EXPECT_NEAR(picture.at(50, 500), c.rowAt20Mm, 2) << c.dynamicRange << " dB, " << c.gain;
    EXPECT_EQ(picture.texts.at("Time-gain compensation"), c.gain == 0 ? "0 dB/cm" : "10 dB/cm");
  }
}

TEST_F(BModePngTest, UnwritablePictureIsReportedAndLeavesNoFile) {
  name_ = dir_.file("absent/img_merge.png");
  const std::vector<float> traces(4 * kSamples, 1.0f);
  std::string printed;
  EXPECT_EQ(write(traces, {}, printed), kOpenFileError);
  EXPECT_EQ(printed, "saving png file in " + name_ + "\nError writing the PNG file " + name_ +
                         ": No such file or directory\n");
  EXPECT_FALSE(std::filesystem::exists(dir_.file("absent")));

  name_ = dir_.file("img_merge.png");
  EXPECT_EQ(write(traces, {0.0f, 0.0f}, printed), kPictureError);
  EXPECT_EQ(printed,
            "Cannot write the PNG picture: the dynamic range must be positive and the gain "
            "finite\n");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

} // namespace
} // namespace echo
