#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace echo {

// Sequential reader of the little-endian int32/float32 files of the probe
// (apodization weights, transmitted signals); the file is closed on every exit path.
class BinaryFileReader {
public:
  // Opens the file for binary reading; false when it cannot be opened.
  bool open(const std::string &path);
  // False when fewer than four bytes remain.
  bool readInt32(std::int32_t &value);
  // Reads `count` values into `values` (resized); false when the file is shorter.
  bool readFloats(std::size_t count, std::vector<float> &values);
  // Bytes between the current position and the end of the file.
  std::uint64_t remainingBytes();

private:
  struct Closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
};

} // namespace echo
