#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace echo {

// Sequential reader of the little-endian binary input files whose leading int32
// words announce how many float32 values follow (apodization weights,
// transmitted signals, nonlinear-parameter maps, scatterer sets, pressure
// fields). It keeps count of the bytes left, so that an announced size is
// checked against the file before anything is allocated, and closes the file
// on every exit path. It prints nothing: each caller names its own file kind.
class BinaryFileReader {
public:
  // Opens `path` "rb". A missing or unreadable path, or one that is not a
  // regular file (a directory), leaves the reader closed.
  explicit BinaryFileReader(const std::string& path);

  bool isOpen() const { return file_ != nullptr; }
  // Bytes between the read position and the end of the file.
  std::uint64_t remainingBytes() const { return remaining_; }
  // Whether at least `count` float32 values remain.
  bool holdsFloats(std::uint64_t count) const { return count <= remaining_ / sizeof(float); }

  // Reads one int32; false, with `value` unchanged, when fewer than 4 bytes remain.
  bool readInt32(std::int32_t& value);
  // Resizes `values` to `count` and reads the next `count` float32 values into
  // it. False when fewer remain, found before `values` is touched (so that an
  // absurd count allocates nothing), and false on a read error.
  bool readFloats(std::size_t count, std::vector<float>& values);

private:
  bool readBytes(void* target, std::size_t size);

  struct Closer {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::uint64_t remaining_ = 0;
};

} // namespace echo
