#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "config/Space.h"

namespace echo::testing {

// The imaged box of a medium: x in [-xMax, xMax], y in [-yMax, yMax], z in [zMin, zMax] (m).
inline Space mediumBox(float xMax, float yMax, float zMin, float zMax) {
  Space space;
  space.xMax = xMax;
  space.yMax = yMax;
  space.zMin = zMin;
  space.zMax = zMax;
  return space;
}

// A file case: its name, leading int32 words and float32 values.
struct MediumFile {
  const char* name;
  std::vector<std::int32_t> words;
  std::vector<float> values;
};

// Writes leading int32 words followed by float32 values, as the medium files
// are laid out; fewer values than the words announce make a truncated file.
inline void writeMediumFile(const std::string& path, const std::vector<std::int32_t>& words,
                            const std::vector<float>& values) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    return;
  }
  if (!words.empty()) {
    std::fwrite(words.data(), sizeof(std::int32_t), words.size(), file);
  }
  if (!values.empty()) {
    std::fwrite(values.data(), sizeof(float), values.size(), file);
  }
  std::fclose(file);
}

} // namespace echo::testing
