#include "config/FileAccess.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace echo {
namespace {

namespace fs = std::filesystem;

std::string systemReason(int error) { return std::strerror(error); }

// Creates and removes a file in an existing directory: the one test that
// answers for permissions, read-only file systems and full quotas alike.
std::string writeProbe(const fs::path& directory) {
  std::string pattern = (directory / ".echosim-write-test-XXXXXX").string();
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    return systemReason(errno);
  }
  close(descriptor);
  std::remove(pattern.c_str());
  return {};
}

} // namespace

std::string openFailureReason(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    return systemReason(errno);
  }
  std::fclose(file);
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (fs::is_directory(status)) {
    return systemReason(EISDIR);
  }
  // The binary readers take regular files only: their sizes are checked
  // against the counts they announce.
  if (!fs::is_regular_file(status)) {
    return "not a regular file";
  }
  return {};
}

void sayWhyNotOpened(const std::string& path) {
  const std::string reason = openFailureReason(path);
  if (!reason.empty()) {
    std::printf("Cannot open %s: %s\n", path.c_str(), reason.c_str());
  }
}

std::string prepareOutputDirectory(const std::string& directory, bool create) {
  const fs::path target = directory.empty() ? fs::path(".") : fs::path(directory);
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  if (fs::exists(status)) {
    if (!fs::is_directory(status)) {
      return systemReason(ENOTDIR);
    }
    return writeProbe(target);
  }
  if (create) {
    fs::create_directories(target, error);
    return error ? error.message() : writeProbe(target);
  }
  // Check only: the nearest existing ancestor must be a directory that takes
  // new entries.
  fs::path ancestor = target.parent_path();
  while (!ancestor.empty() && !fs::exists(ancestor, error)) {
    ancestor = ancestor.parent_path();
  }
  if (ancestor.empty()) {
    ancestor = target.is_absolute() ? target.root_path() : fs::path(".");
  }
  if (!fs::is_directory(ancestor, error)) {
    return systemReason(ENOTDIR);
  }
  return writeProbe(ancestor);
}

} // namespace echo
