#include "io/NlrfFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/Probe.h"
#include "config/Space.h"

namespace echo {
namespace {

// Floats of one line: every RF channel of the probe, nbSamples each.
std::size_t lineFloats(const Probe& probe, const Space& space) {
  const std::int64_t count =
      static_cast<std::int64_t>(probe.nbRfChannels) * static_cast<std::int64_t>(space.nbSamples);
  return count > 0 ? static_cast<std::size_t>(count) : 0;
}

// Writes the header (when asked) and one line, then closes the file; a write
// that does not complete is reported as a failure to write the file.
ErrorCode writeAndClose(std::FILE* file, bool withHeader, const float* data, const Probe& probe,
                        const Space& space) {
  if (withHeader) {
    writeNlrfHeader(file, probe, space);
  }
  const std::size_t count = lineFloats(probe, space);
  const bool written = std::fwrite(data, sizeof(float), count, file) == count;
  const bool failed = std::ferror(file) != 0;
  const bool closed = std::fclose(file) == 0;
  return written && !failed && closed ? kSuccess : kNlrfFileError;
}

constexpr std::int64_t kHeaderBytes = kNlrfHeaderWords * static_cast<std::int64_t>(sizeof(float));

// A count word is usable when it holds at least one and its product with the
// other count still fits a 32-bit index.
bool validCount(float word) {
  return word >= 1.0f && word < static_cast<float>(std::numeric_limits<std::int32_t>::max());
}

std::string wordText(float word) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(word));
  return text;
}

} // namespace

void writeNlrfHeader(std::FILE* file, const Probe& probe, const Space& space) {
  const NlrfHeader header = {probe.centralFrequency,
                             probe.samplingFrequency,
                             probe.soundSpeed,
                             probe.initialPressure,
                             probe.density,
                             probe.pitch,
                             probe.kerf,
                             probe.height,
                             static_cast<float>(probe.nbLines),
                             static_cast<float>(space.nbSamples),
                             static_cast<float>(probe.nbRfChannels),
                             static_cast<float>(probe.nbActiveElements),
                             probe.transmitFocusZ,
                             probe.elevationFocus,
                             space.zMin,
                             space.zMax,
                             probe.nbCycles,
                             probe.transmittedPhase};
  std::fwrite(header.data(), sizeof(float), header.size(), file);
}

ErrorCode writeNlrfLine(const std::string& fileName, const float* data, const Probe& probe,
                        const Space& space) {
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) {
    return kNlrfFileError;
  }
  return writeAndClose(file, true, data, probe, space);
}

ErrorCode appendNlrfLine(const std::string& fileName, const float* data, const Probe& probe,
                         const Space& space, std::int32_t lineIndex) {
  // The first line starts the file with its header; later lines follow it.
  const bool first = lineIndex == 0;
  std::FILE* file = std::fopen(fileName.c_str(), first ? "wb" : "ab");
  if (file == nullptr) {
    return kNlrfFileError;
  }
  return writeAndClose(file, first, data, probe, space);
}

NlrfReader::~NlrfReader() { close(); }

ErrorCode NlrfReader::open(const std::string& fileName, std::int64_t linesRequired) {
  close();
  fileName_ = fileName;
  nbSamples_ = 0;
  nbChannels_ = 0;
  file_ = std::fopen(fileName.c_str(), "rb");
  if (file_ == nullptr) {
    std::printf("Error opening the file %s\n", fileName.c_str());
    return kNlrfFileError;
  }
  if (std::fread(header_.data(), sizeof(float), header_.size(), file_) != header_.size()) {
    return refuse("the file is shorter than its 72-byte header");
  }
  if (!validCount(header_[9]) || !validCount(header_[10]) ||
      std::trunc(header_[9]) * std::trunc(header_[10]) >
          static_cast<float>(std::numeric_limits<std::int32_t>::max())) {
    return refuse("the header announces " + wordText(header_[9]) + " samples and " +
                  wordText(header_[10]) + " channels per line");
  }
  nbSamples_ = static_cast<std::int32_t>(header_[9]);
  nbChannels_ = static_cast<std::int32_t>(header_[10]);

  // The data part must hold the lines the caller is going to read.
  const std::int64_t lineBytes = static_cast<std::int64_t>(nbSamples_) * nbChannels_ *
                                 static_cast<std::int64_t>(sizeof(float));
  const std::int64_t neededBytes = lineBytes * std::max<std::int64_t>(linesRequired, 0);
  std::int64_t dataBytes = -1;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    dataBytes = static_cast<std::int64_t>(std::ftell(file_)) - kHeaderBytes;
  }
  if (dataBytes < 0 || std::fseek(file_, kHeaderBytes, SEEK_SET) != 0) {
    return refuse("its size cannot be determined");
  }
  if (dataBytes < neededBytes) {
    return refuse(std::to_string(linesRequired) + " line(s) of " + std::to_string(nbChannels_) +
                  " channel(s) x " + std::to_string(nbSamples_) + " samples need " +
                  std::to_string(neededBytes) + " data bytes, the file holds " +
                  std::to_string(dataBytes));
  }
  return kSuccess;
}

ErrorCode NlrfReader::read(float* destination, std::int64_t count) {
  if (file_ == nullptr) {
    return kNlrfFileError;
  }
  const std::size_t wanted = static_cast<std::size_t>(std::max<std::int64_t>(count, 0));
  if (std::fread(destination, sizeof(float), wanted, file_) != wanted) {
    return refuse("the data part ends early");
  }
  return kSuccess;
}

void NlrfReader::close() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
}

ErrorCode NlrfReader::refuse(const std::string& reason) {
  std::printf("Error in the nlrf file %s: %s\n", fileName_.c_str(), reason.c_str());
  close();
  return kNlrfFileError;
}

} // namespace echo
