#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/SimulationOptions.h"
#include "io/MetaImage.h"
#include "io/NlrfFile.h"
#include "support/TempDir.h"

namespace echo {
namespace {

std::string fileText(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Powers of two keep the quarter-period lag and the pixel sizes exact:
// f0 = 2^20 Hz sampled at 2^22 Hz gives a lag of one sample.
NlrfHeader pictureHeader(float nbLines, float nbSamples, float centreFrequency) {
  NlrfHeader header{};
  header[0] = centreFrequency;
  header[1] = 4194304.0f; // 2^22 Hz
  header[2] = 1536.0f;
  header[5] = 0.000244140625f; // 2^-12 m
  header[8] = nbLines;
  header[9] = nbSamples;
  header[10] = 1.0f;
  return header;
}

class MetaImageTest : public ::testing::Test {
protected:
  // Writes the picture of `image` and returns what was printed.
  std::string write(const std::vector<float>& image, const NlrfHeader& header, ErrorCode expected) {
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(writeMergedMetaImage(image, header, destination_, options_), expected);
    return ::testing::internal::GetCapturedStdout();
  }
  std::vector<unsigned char> raw() const {
    std::ifstream file(destination_ + "img_merge.raw", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  testing::TempDir dir_;
  std::string destination_ = dir_.path().string() + "/";
  SimulationOptions options_ = [] {
    SimulationOptions o;
    o.imageName = "img";
    return o;
  }();
};

// Lines of constant amplitude have a flat envelope, so the pixels show the
// 40 dB log compression directly: 20 dB below the brightest line is
// trunc(20/40 * 255) = 127, 40 dB below is black.
TEST_F(MetaImageTest, LogCompressionOverFortyDecibels) {
  const int s = 256;
  std::vector<float> image(3 * s);
  for (int j = 0; j < s; ++j) {
    image[static_cast<std::size_t>(j)] = 10.0f;
    image[static_cast<std::size_t>(s + j)] = -1.0f;
    image[static_cast<std::size_t>(2 * s + j)] = 0.1f;
  }
  const std::string headerName = destination_ + "img_merge.mhd";
  const std::string rawName = destination_ + "img_merge.raw";
  EXPECT_EQ(write(image, pictureHeader(3.0f, 256.0f, 1048576.0f), kSuccess),
            "saving mhd file in " + headerName + "\nsaving raw file in " + rawName + "\n");

  std::vector<unsigned char> expected(3 * 256, 0);
  for (int k = 0; k < 255; ++k) { // the last sample has no partner a quarter period later
    expected[static_cast<std::size_t>(k)] = 255;
    expected[static_cast<std::size_t>(256 + k)] = 127;
  }
  EXPECT_EQ(raw(), expected);

  // Axial pixel: 256 samples x 1536 m/s / (2 x 2^22 Hz) / 256 pixels = 0.18310546875 mm.
  EXPECT_EQ(fileText(headerName), "ObjectType = Image\nNDims = 3\nBinaryData = True\n"
                                  "BinaryDataByteOrderMSB = False\nCompressedData = False\n"
                                  "TransformMatrix = 1 0 0 0 1 0 0 0 1\nOffset = 0 0 0\n"
                                  "CenterOfRotation = 0 0 0\nAnatomicalOrientation = RAI\n"
                                  "ElementSpacing = 0.18311 0.24414 1.0\n"
                                  "DimSize = 256 3 1\n"
                                  "ElementType = MET_UCHAR\n"
                                  "ElementDataFile = img_merge.raw\n"
                                  "ElementNumberOfChannels = 1\n\n");
}

// 511 samples are decimated by B = 2: pixel k averages samples 2k and 2k+1,
// and the last sample alone lands in pixel 255 (half the sum: 6 dB down).
TEST_F(MetaImageTest, AxialDecimationAveragesSamplePairs) {
  const std::vector<float> image(511, 1.0f);
  write(image, pictureHeader(1.0f, 511.0f, 2097152.0f), kSuccess); // lag 0
  std::vector<unsigned char> expected(256, 255);
  expected[255] = 216; // trunc((40 + 20 log10(0.5)) / 40 * 255)
  EXPECT_EQ(raw(), expected);
}

TEST_F(MetaImageTest, RefusesLinesShorterThanThePicture) {
  const std::vector<float> image(255, 1.0f);
  EXPECT_EQ(write(image, pictureHeader(1.0f, 255.0f, 1048576.0f), kPictureError),
            "Cannot write the B-mode picture: its lines hold 255 samples, at least 256 are "
            "needed\n");
  EXPECT_FALSE(std::filesystem::exists(destination_ + "img_merge.raw"));
  EXPECT_FALSE(std::filesystem::exists(destination_ + "img_merge.mhd"));

  // An image smaller than its header announces is not read past its end.
  const std::vector<float> small(256, 1.0f);
  EXPECT_EQ(write(small, pictureHeader(2.0f, 256.0f, 1048576.0f), kPictureError),
            "Cannot write the B-mode picture: the header does not describe the image\n");
}

// The header is not written without its pixels: the pair appears whole or not at all.
TEST_F(MetaImageTest, UncreatablePictureFilesAreReported) {
  destination_ = dir_.file("absent") + "/";
  const std::vector<float> image(256, 1.0f);
  EXPECT_EQ(write(image, pictureHeader(1.0f, 256.0f, 1048576.0f), kOpenFileError),
            "saving mhd file in " + destination_ + "img_merge.mhd\nsaving raw file in " +
                destination_ + "img_merge.raw\nError writing the file " + destination_ +
                "img_merge.raw: No such file or directory\n");
}

} // namespace
} // namespace echo
