#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

// Sequential reader of the little-endian count-prefixed float32 files of the
// probe (apodization weights, transmitted signals); the file is closed on every
// exit path. A file too short for what it announces is reported on the console
// as truncated and refused like an unreadable one.
class BinaryFileReader {
public:
  // `description` names the kind of file in the messages ("apodization file").
  BinaryFileReader(const std::string &path, const char *description)
      : path_(path), description_(description) {}

  // Opens the file and reads its leading int32 count: kOpenFileError when it
  // cannot be opened (without a message: the callers print their own) or holds
  // no count.
  ErrorCode openAndReadCount(std::int32_t &count);
  // Reads `count` values into `values`; kOpenFileError when fewer remain.
  ErrorCode readFloats(std::size_t count, std::vector<float> &values);

private:
  std::uint64_t remainingBytes();
  ErrorCode reportTruncated() const;

  struct Closer {
    void operator()(std::FILE *file) const { std::fclose(file); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::string path_;
  const char *description_;
};

} // namespace echo
