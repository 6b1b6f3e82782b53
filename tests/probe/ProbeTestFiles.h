#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace echo::test {

// A fresh directory under the system temporary directory, removed with its content.
class TempDir {
public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "probe_test_XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) {
      path_ = pattern;
    }
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string file(const std::string& name) const { return (path_ / name).string(); }

private:
  std::filesystem::path path_;
};

// Writes an int32 count followed by the given float32 values (which may be fewer
// than the count, to make a truncated file).
inline void writeCountedFloats(const std::string& path, std::int32_t count,
                               const std::vector<float>& values) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return;
  }
  std::fwrite(&count, sizeof count, 1, file);
  std::fwrite(values.data(), sizeof(float), values.size(), file);
  std::fclose(file);
}

} // namespace echo::test
