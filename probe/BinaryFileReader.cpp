#include "probe/BinaryFileReader.h"

namespace echo {

bool BinaryFileReader::open(const std::string &path) {
  file_.reset(std::fopen(path.c_str(), "rb"));
  return static_cast<bool>(file_);
}

bool BinaryFileReader::readInt32(std::int32_t &value) {
  return std::fread(&value, sizeof value, 1, file_.get()) == 1;
}

bool BinaryFileReader::readFloats(std::size_t count, std::vector<float> &values) {
  values.resize(count);
  if (count == 0) {
    return true;
  }
  return std::fread(values.data(), sizeof(float), count, file_.get()) == count;
}

std::uint64_t BinaryFileReader::remainingBytes() {
  const long position = std::ftell(file_.get());
  if (position < 0 || std::fseek(file_.get(), 0, SEEK_END) != 0) {
    return 0;
  }
  const long end = std::ftell(file_.get());
  std::fseek(file_.get(), position, SEEK_SET);
  return end > position ? static_cast<std::uint64_t>(end - position) : 0;
}

} // namespace echo
