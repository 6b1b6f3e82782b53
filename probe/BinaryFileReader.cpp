/*
 * Reads a file that starts with an int32 count followed by float32 values. Before each float read
 * it checks how many bytes remain, so a file that is too short is reported as truncated and is
 * never read in part.
 */
#include "probe/BinaryFileReader.h"

namespace echo {

ErrorCode BinaryFileReader::openAndReadCount(std::int32_t &count) {
  // reset closes any file this reader held before.
  file_.reset(std::fopen(path_.c_str(), "rb"));
  if (!file_) {
    return kOpenFileError;
  }
  if (std::fread(&count, sizeof count, 1, file_.get()) != 1) {
    return reportTruncated();
  }
  return kSuccess;
}

ErrorCode BinaryFileReader::readFloats(std::size_t count, std::vector<float> &values) {
  // The size is checked first so that an absurd count allocates nothing.
  if (remainingBytes() < count * sizeof(float)) {
    return reportTruncated();
  }
  values.resize(count);
  if (count > 0 && std::fread(values.data(), sizeof(float), count, file_.get()) != count) {
    return reportTruncated();
  }
  return kSuccess;
}

// Finds the bytes left by seeking to the end and back. On a failed ftell or fseek it returns 0, so
// any positive count is then refused as truncated.
std::uint64_t BinaryFileReader::remainingBytes() {
  const long position = std::ftell(file_.get());
  if (position < 0 || std::fseek(file_.get(), 0, SEEK_END) != 0) {
    return 0;
  }
  const long end = std::ftell(file_.get());
  std::fseek(file_.get(), position, SEEK_SET);
  return end > position ? static_cast<std::uint64_t>(end - position) : 0;
}

ErrorCode BinaryFileReader::reportTruncated() const {
  std::printf("The %s %s is truncated\n", description_, path_.c_str());
  return kOpenFileError;
}

} // namespace echo
