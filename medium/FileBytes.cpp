#include "medium/FileBytes.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace echo {
namespace {

struct FileCloser {
  void operator()(std::FILE *file) const { std::fclose(file); }
};

} // namespace

bool readFileBytes(const std::string &path, std::vector<unsigned char> &bytes) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    return false;
  }
  // Read in blocks to the end rather than trusting a size reported by seeking,
  // which a directory or a special file would give wrongly.
  constexpr std::size_t kBlock = 1 << 16;
  bytes.clear();
  std::size_t got = 0;
  do {
    const std::size_t used = bytes.size();
    bytes.resize(used + kBlock);
    got = std::fread(bytes.data() + used, 1, kBlock, file.get());
    bytes.resize(used + got);
  } while (got == kBlock);
  return std::ferror(file.get()) == 0;
}

std::int32_t int32At(const std::vector<unsigned char> &bytes, std::size_t offset) {
  std::int32_t value = 0;
  std::memcpy(&value, bytes.data() + offset, sizeof value);
  return value;
}

void floatsAt(const std::vector<unsigned char> &bytes, std::size_t offset, std::size_t count,
              std::vector<float> &values) {
  values.resize(count);
  if (count > 0) {
    std::memcpy(values.data(), bytes.data() + offset, count * sizeof(float));
  }
}

} // namespace echo
