#include "io/MetaImage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "config/SimulationOptions.h"
#include "io/AtomicOutputFile.h"
#include "io/Envelope.h"

namespace echo {
namespace {

constexpr float kDynamicRangeDb = 40.0f;

// Header words read by the picture.
constexpr std::size_t kCentreFrequency = 0;
constexpr std::size_t kSamplingFrequency = 1;
constexpr std::size_t kSoundSpeed = 2;
constexpr std::size_t kPitch = 5;
constexpr std::size_t kLines = 8;
constexpr std::size_t kSamples = 9;

bool positiveFinite(float value) { return value > 0.0f && std::isfinite(value); }

// trunc(word) for a count word, or 0 when the word holds no usable count.
std::int32_t countWord(float word) {
  return word >= 1.0f && word < static_cast<float>(std::numeric_limits<std::int32_t>::max())
             ? static_cast<std::int32_t>(word)
             : 0;
}

// Decimates every line's envelope to 256 pixels: pixel k is the mean of the
// envelope samples j with trunc(j / B) = k.
std::vector<float> decimatedEnvelopes(std::span<const float> image, std::int32_t nbLines,
                                      std::int32_t nbSamples, std::int32_t lag) {
  const std::int32_t decimation = (nbSamples - 1) / (kPicturePixelsPerLine - 1);
  const std::int32_t used = std::min(nbSamples, kPicturePixelsPerLine * decimation);
  const float weight = static_cast<float>(decimation);
  std::vector<float> envelope(static_cast<std::size_t>(nbSamples));
  std::vector<float> pixels(static_cast<std::size_t>(nbLines) * kPicturePixelsPerLine, 0.0f);
  for (std::int32_t line = 0; line < nbLines; ++line) {
    quarterPeriodEnvelope(image.data() + static_cast<std::size_t>(line) * nbSamples,
                          envelope.data(), nbSamples, lag);
    float* row = pixels.data() + static_cast<std::size_t>(line) * kPicturePixelsPerLine;
    for (std::int32_t j = 0; j < used; ++j) {
      row[j / decimation] += envelope[static_cast<std::size_t>(j)] / weight;
    }
  }
  return pixels;
}

// 40 dB log compression: the largest pixel maps to 255, 40 dB below it to 0.
std::vector<unsigned char> compressed(const std::vector<float>& pixels) {
  float largest = 0.0f;
  for (const float v : pixels) {
    largest = std::max(largest, v);
  }
  std::vector<unsigned char> bytes(pixels.size(), 0);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    const float v = pixels[i];
    if (v > 0.0f) {
      const float decibels =
          static_cast<float>(20.0 * std::log10(static_cast<double>(v / largest)) +
                             static_cast<double>(kDynamicRangeDb));
      if (decibels > 0.0f) {
        bytes[i] = static_cast<unsigned char>(decibels / kDynamicRangeDb * 255.0f);
      }
    }
  }
  return bytes;
}

// Writes a picture file whole or not at all; a failure names the file and the reason.
ErrorCode writeWhole(const std::string& fileName, const void* data, std::size_t bytes) {
  AtomicOutputFile file(fileName);
  if (!file.write(data, bytes) || !file.commit()) {
    std::printf("Error writing the file %s: %s\n", fileName.c_str(), file.failure().c_str());
    return kOpenFileError;
  }
  return kSuccess;
}

// The header text. It names its raw file without a directory: MetaImage
// readers take ElementDataFile relative to the header, so the pair opens from
// anywhere.
std::string headerText(const std::string& rawLeafName, const NlrfHeader& header,
                       std::int32_t nbLines, std::int32_t nbSamples) {
  // Axial pixel: the depth span S c / (2 fs) divided into 256 pixels, in mm.
  const float span =
      static_cast<float>(nbSamples) / header[kSamplingFrequency] * header[kSoundSpeed];
  const double axialMm = static_cast<double>(span) * 0.5 * 0.00390625 * 1000.0;
  const double lateralMm = static_cast<double>(header[kPitch] * 1000.0f);
  char sizes[256];
  std::snprintf(sizes, sizeof sizes, "ElementSpacing = %.5f %.5f 1.0\nDimSize = %d %d 1\n", axialMm,
                lateralMm, kPicturePixelsPerLine, nbLines);
  return std::string("ObjectType = Image\nNDims = 3\nBinaryData = True\n"
                     "BinaryDataByteOrderMSB = False\nCompressedData = False\n"
                     "TransformMatrix = 1 0 0 0 1 0 0 0 1\nOffset = 0 0 0\n"
                     "CenterOfRotation = 0 0 0\nAnatomicalOrientation = RAI\n") +
         sizes + "ElementType = MET_UCHAR\nElementDataFile = " + rawLeafName +
         "\nElementNumberOfChannels = 1\n\n";
}

} // namespace

ErrorCode writeMergedMetaImage(std::span<const float> image, const NlrfHeader& header,
                               const std::string& destination, const SimulationOptions& options) {
  const float linesWord = header[kLines];
  const float samplesWord = header[kSamples];
  const std::int32_t nbLines = countWord(linesWord);
  const std::int32_t nbSamples = countWord(samplesWord);
  if (nbSamples < kPicturePixelsPerLine) {
    std::printf("Cannot write the B-mode picture: its lines hold %d samples, at least %d are "
                "needed\n",
                nbSamples, kPicturePixelsPerLine);
    return kPictureError;
  }
  if (nbLines < 1 || image.size() < static_cast<std::size_t>(nbLines) * nbSamples ||
      !positiveFinite(header[kCentreFrequency]) || !positiveFinite(header[kSamplingFrequency])) {
    std::printf("Cannot write the B-mode picture: the header does not describe the image\n");
    return kPictureError;
  }

  // Quarter period of the centre frequency, in samples.
  const float lag = (1.0f / (header[kCentreFrequency] * 4.0f)) * header[kSamplingFrequency];
  const std::int32_t lagSamples = lag >= samplesWord ? nbSamples : static_cast<std::int32_t>(lag);
  const std::vector<unsigned char> picture =
      compressed(decimatedEnvelopes(image, nbLines, nbSamples, lagSamples));

  const std::string baseName = destination + options.imageName + "_merge";
  const std::string headerName = baseName + ".mhd";
  const std::string rawName = baseName + ".raw";
  std::printf("saving mhd file in %s\n", headerName.c_str());
  std::printf("saving raw file in %s\n", rawName.c_str());

  const std::size_t rawBytes =
      std::min(static_cast<std::size_t>(linesWord * static_cast<float>(kPicturePixelsPerLine)),
               picture.size());
  // A pair of which one file failed is removed whole: neither half of an
  // earlier merge's picture may stay beside the new merged file.
  ErrorCode result = writeWhole(rawName, picture.data(), rawBytes);
  if (result == kSuccess) {
    const std::string text =
        headerText(std::filesystem::path(rawName).filename().string(), header, nbLines, nbSamples);
    result = writeWhole(headerName, text.data(), text.size());
  }
  if (result != kSuccess) {
    removeStaleOutput(headerName);
    removeStaleOutput(rawName);
  }
  return result;
}

} // namespace echo
