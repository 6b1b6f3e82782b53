#pragma once

// Shared by the fuzz targets: inputs become files that the readers open by
// name, without touching the disk, and the readers' console messages are
// silenced so that the fuzzer runs at full speed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace echo::fuzz {

// A file held in memory (memfd), opened by the readers as /proc/self/fd/N.
class MemoryFile {
public:
  MemoryFile() : descriptor_(memfd_create("echosim-fuzz", 0)) {
    path_ = "/proc/self/fd/" + std::to_string(descriptor_);
  }
  ~MemoryFile() { close(descriptor_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the content by `size` bytes.
  const std::string& hold(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(descriptor_, 0) == 0 && size > 0) {
      const ssize_t written = pwrite(descriptor_, data, size, 0);
      static_cast<void>(written);
    }
    return path_;
  }
  const std::string& hold(const std::vector<std::uint8_t>& bytes) {
    return hold(bytes.data(), bytes.size());
  }

private:
  int descriptor_;
  std::string path_;
};

// A directory of this process on a memory file system (for readers that
// build file names themselves), created once and removed at exit.
inline const std::string& scratchDirectory() {
  static const std::string directory = [] {
    const std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string name = base + "/echosim-fuzz-" + std::to_string(getpid());
    mkdir(name.c_str(), 0700);
    return name;
  }();
  // Registered after the name, so that it runs before the name is destroyed.
  static const int removal = std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(scratchDirectory(), ignored);
  });
  static_cast<void>(removal);
  return directory;
}

// The readers report on standard output; the fuzzer reports on standard error.
inline void silenceStandardOutput() {
  if (std::freopen("/dev/null", "w", stdout) == nullptr) {
    std::fprintf(stderr, "standard output cannot be silenced\n");
  }
}

// Splits the input into command-line arguments at NUL and newline bytes and
// puts a program name in front, as a process receives them.
class Arguments {
public:
  Arguments(const char* program, const std::uint8_t* data, std::size_t size) {
    words_.emplace_back(program);
    std::string word;
    for (std::size_t i = 0; i < size; ++i) {
      const char c = static_cast<char>(data[i]);
      if (c == '\0' || c == '\n') {
        words_.push_back(word);
        word.clear();
      } else {
        word += c;
      }
    }
    if (!word.empty()) {
      words_.push_back(word);
    }
    for (std::string& w : words_) {
      pointers_.push_back(w.data());
    }
    pointers_.push_back(nullptr);
  }

  int argc() const { return static_cast<int>(words_.size()); }
  char** argv() { return pointers_.data(); }

private:
  std::vector<std::string> words_;
  std::vector<char*> pointers_;
};

} // namespace echo::fuzz
