#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <unistd.h>

#include "support/TempDir.h"

namespace echo::testing {

// A fresh directory that is a small tmpfs of its own (when the test runs as
// root and may mount), so that a test can fill a disk or make it read-only
// without touching anything else. When no mount can be made, ready() is false
// and skipReason() says why.
class ScratchDisk {
public:
  ScratchDisk(std::size_t bytes, bool readOnly) {
    if (geteuid() != 0) {
      reason_ = "mounting a small tmpfs needs root";
      return;
    }
    const std::string options = "size=" + std::to_string(bytes);
    if (mount("tmpfs", dir_.path().c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) !=
        0) {
      reason_ = std::string("a tmpfs cannot be mounted here: ") + std::strerror(errno);
      return;
    }
    mounted_ = true;
  }
  ~ScratchDisk() {
    if (mounted_) {
      umount2(dir_.path().c_str(), MNT_DETACH);
    }
  }
  ScratchDisk(const ScratchDisk&) = delete;
  ScratchDisk& operator=(const ScratchDisk&) = delete;

  bool ready() const { return mounted_; }
  const std::string& skipReason() const { return reason_; }
  const std::filesystem::path& path() const { return dir_.path(); }
  std::string file(const std::string& name) const { return dir_.file(name); }

  // Fills the disk with a file named `name` until no byte more fits.
  void fill(const std::string& name) const {
    std::FILE* filler = std::fopen(file(name).c_str(), "wb");
    if (filler == nullptr) {
      return;
    }
    std::setvbuf(filler, nullptr, _IONBF, 0);
    const std::vector<char> block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size()) {
    }
    // Whatever single bytes still fit in the last block.
    while (std::fputc('f', filler) != EOF) {
    }
    std::fclose(filler);
  }

private:
  TempDir dir_; // destroyed after the unmount
  bool mounted_ = false;
  std::string reason_;
};

// Names of the entries of a directory, sorted.
inline std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace echo::testing
