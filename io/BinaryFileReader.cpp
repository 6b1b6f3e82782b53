#include "io/BinaryFileReader.h"

#include <bit>
#include <filesystem>
#include <system_error>

namespace echo {

static_assert(std::endian::native == std::endian::little,
              "the binary input files are little-endian and read into memory as they are");

BinaryFileReader::BinaryFileReader(const std::string& path) {
  // A directory can be opened for reading on some systems but has no length
  // to check sizes against; it is refused like a missing file.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) {
    return;
  }
  file_.reset(std::fopen(path.c_str(), "rb"));
  if (!file_ || std::fseek(file_.get(), 0, SEEK_END) != 0) {
    file_.reset();
    return;
  }
  const long length = std::ftell(file_.get());
  if (length < 0 || std::fseek(file_.get(), 0, SEEK_SET) != 0) {
    file_.reset();
    return;
  }
  remaining_ = static_cast<std::uint64_t>(length);
}

bool BinaryFileReader::readInt32(std::int32_t& value) {
  std::int32_t word = 0;
  if (remaining_ < sizeof word || !readBytes(&word, sizeof word)) {
    return false;
  }
  value = word;
  return true;
}

bool BinaryFileReader::readFloats(std::size_t count, std::vector<float>& values) {
  if (!holdsFloats(count)) {
    return false;
  }
  values.resize(count);
  return count == 0 || readBytes(values.data(), count * sizeof(float));
}

bool BinaryFileReader::readBytes(void* target, std::size_t size) {
  if (!file_ || std::fread(target, 1, size, file_.get()) != size) {
    // The file changed under the reader or could not be read: nothing more is.
    remaining_ = 0;
    return false;
  }
  remaining_ -= size;
  return true;
}

} // namespace echo
