#include "io/AtomicOutputFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace echo {
namespace {

namespace fs = std::filesystem;

// Longest part of the target's name kept in the temporary name, so that the
// decorations never push it past the file-name length limit.
constexpr std::size_t kNameKept = 200;

// Opens a new, exclusive temporary file beside `target`: ".<name>.<pid>.<n>.tmp".
// Hidden, so that a file left by a killed process is never taken for an output.
int createTemporary(const fs::path& target, std::string& name) {
  static std::atomic<unsigned> counter = 0; // writers may run on several threads
  const fs::path directory = target.has_parent_path() ? target.parent_path() : fs::path(".");
  const std::string base = target.filename().string().substr(0, kNameKept);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = (directory / ("." + base + "." + std::to_string(getpid()) + "." +
                         std::to_string(counter++) + ".tmp"))
               .string();
    const int descriptor = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0 || errno != EEXIST) {
      return descriptor;
    }
  }
  return -1;
}

} // namespace

AtomicOutputFile::AtomicOutputFile(std::string path) : path_(std::move(path)), target_(path_) {
  std::error_code error;
  if (fs::is_symlink(fs::symlink_status(path_, error))) {
    const fs::path resolved = fs::canonical(path_, error);
    if (!error) {
      target_ = resolved.string();
    }
  }
  struct stat existing {};
  const bool exists = stat(target_.c_str(), &existing) == 0;
  if (exists && S_ISDIR(existing.st_mode)) {
    fail(EISDIR);
    return;
  }
  if (exists && !S_ISREG(existing.st_mode)) {
    // A device or a pipe: written in place, as it cannot be replaced.
    file_ = std::fopen(target_.c_str(), "wb");
    if (file_ == nullptr) {
      fail(errno);
    }
    return;
  }
  // A file that could not be opened for writing is not replaced either.
  if (exists && access(target_.c_str(), W_OK) != 0) {
    fail(errno);
    return;
  }
  const int descriptor = createTemporary(target_, temporary_);
  if (descriptor < 0) {
    fail(errno);
    temporary_.clear();
    return;
  }
  if (exists) {
    // The replacement keeps the permissions of the file it replaces.
    fchmod(descriptor, existing.st_mode & 07777);
  }
  file_ = fdopen(descriptor, "wb");
  if (file_ == nullptr) {
    fail(errno);
    close(descriptor);
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

AtomicOutputFile::~AtomicOutputFile() { discard(); }

bool AtomicOutputFile::fail(int error) {
  if (failure_.empty()) {
    failure_ = std::strerror(error != 0 ? error : EIO);
  }
  return false;
}

bool AtomicOutputFile::write(const void* data, std::size_t bytes) {
  if (file_ == nullptr || !failure_.empty()) {
    return fail(EBADF);
  }
  if (bytes > 0 && std::fwrite(data, 1, bytes, file_) != bytes) {
    return fail(errno);
  }
  return true;
}

bool AtomicOutputFile::commit() {
  if (file_ == nullptr || !failure_.empty()) {
    discard();
    return fail(EBADF);
  }
  // A full disk often shows only when the buffer is flushed or the file closed.
  if (std::fflush(file_) != 0) {
    fail(errno);
  }
  const bool closed = std::fclose(file_) == 0;
  const int closeError = errno;
  file_ = nullptr;
  if (!closed) {
    fail(closeError);
  }
  if (failure_.empty() && !temporary_.empty() &&
      std::rename(temporary_.c_str(), target_.c_str()) != 0) {
    fail(errno);
  }
  if (!failure_.empty()) {
    discard();
    return false;
  }
  temporary_.clear();
  return true;
}

void AtomicOutputFile::discard() {
  if (file_ != nullptr) {
    std::fclose(file_);
    file_ = nullptr;
  }
  if (!temporary_.empty()) {
    std::remove(temporary_.c_str());
    temporary_.clear();
  }
}

void removeStaleOutput(const std::string& path) {
  std::error_code error;
  if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error))) {
    std::filesystem::remove(path, error);
  }
}

} // namespace echo
