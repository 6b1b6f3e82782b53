/*
 * Sizes point spread function records and writes float arrays to disk: allocatePsf zeroes a
 * record's values and both axes, and saveArray2d writes a size-prefixed array that appears under
 * its name only when complete.
 */
#include "psf/PointSpreadFunction.h"

#include <algorithm>
#include <cstdio>

#include "io/AtomicOutputFile.h"

namespace echo {

void allocatePsf(PointSpreadFunction& psf, std::int32_t width, std::int32_t height) {
  // Negative sizes clamp to 0, so width 3 and height -1 give empty data and zAxis but three zeroed
  // x positions.
  psf.width = std::max(width, 0);
  psf.height = std::max(height, 0);
  const auto columns = static_cast<std::size_t>(psf.width);
  const auto rows = static_cast<std::size_t>(psf.height);
  psf.data.assign(columns * rows, 0.0f);
  psf.xAxis.assign(columns, 0.0f);
  psf.zAxis.assign(rows, 0.0f);
}

ErrorCode saveArray2d(const std::string& fileName, const std::vector<float>& values,
                      std::int32_t width, std::int32_t height) {
  std::printf("\t\tSaving file in %s\n", fileName.c_str());
  // Checked before anything is written, so a short vector or negative size leaves no file; the
  // product is taken in size_t so that it cannot overflow int32.
  if (width < 0 || height < 0 ||
      values.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return kOpenFileError;
  }
  // A debug array cut short would read as a smaller image: it is written
  // under a temporary name and appears only whole.
  AtomicOutputFile file(fileName);
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (!file.write(&width, sizeof width) || !file.write(&height, sizeof height) ||
      !file.write(values.data(), count * sizeof(float)) || !file.commit()) {
    std::printf("Error writing the file %s: %s\n", fileName.c_str(), file.failure().c_str());
    return kOpenFileError;
  }
  return kSuccess;
}

} // namespace echo
