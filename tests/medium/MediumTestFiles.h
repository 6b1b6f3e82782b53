#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace echo::testing {

// Writes leading int32 words followed by float32 values, as the medium files
// are laid out; fewer values than the words announce make a truncated file.
inline void writeMediumFile(const std::string &path, const std::vector<std::int32_t> &words,
                            const std::vector<float> &values) {
  std::FILE *file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return;
  }
  std::fwrite(words.data(), sizeof(std::int32_t), words.size(), file);
  std::fwrite(values.data(), sizeof(float), values.size(), file);
  std::fclose(file);
}

} // namespace echo::testing
