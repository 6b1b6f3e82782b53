/*
 * Checks that the map holds enough values for its sizes, reorders them from the x-major layout in
 * memory into rows of constant depth, and writes the sizes followed by the values through
 * AtomicOutputFile, committing only after every write succeeds.
 */
#include "medium/NonlinearParameterWriter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "io/AtomicOutputFile.h"
#include "medium/NonlinearParameter.h"

namespace echo {

ErrorCode saveNonlinearParameterFile(const NonlinearParameter& map, const std::string& fileName) {
  // Negative sizes count as zero here, so the product and the loops stay small instead of wrapping
  // in size_t.
  const auto columns = static_cast<std::size_t>(map.nbX > 0 ? map.nbX : 0);
  const auto rows = static_cast<std::size_t>(map.nbZ > 0 ? map.nbZ : 0);
  // Values beyond columns x rows are ignored.
  if (map.betaMap.size() < columns * rows) {
    std::printf("Error writing the nonlinear parameter file %s: the map holds %zu values for "
                "%zu x %zu cells\n",
                fileName.c_str(), map.betaMap.size(), columns, rows);
    return kOpenFileError;
  }
  // The map is held column after column (x-major); the file goes row after row.
  std::vector<float> fileOrder(columns * rows);
  for (std::size_t ix = 0; ix < columns; ++ix) {
    for (std::size_t iz = 0; iz < rows; ++iz) {
      // For example, with nbX 3 and nbZ 2, cell (1, 1) moves from map index 1 x 2 + 1 = 3 to file
      // index 1 + 1 x 3 = 4.
      fileOrder[ix + iz * columns] = map.betaMap[ix * rows + iz];
    }
  }
  AtomicOutputFile file(fileName);
  const std::int32_t sizes[2] = {map.nbX, map.nbZ};
  if (!file.write(sizes, sizeof sizes) ||
      !file.write(fileOrder.data(), fileOrder.size() * sizeof(float)) || !file.commit()) {
    std::printf("Error writing the nonlinear parameter file %s: %s\n", fileName.c_str(),
                file.failure().c_str());
    return kOpenFileError;
  }
  return kSuccess;
}

} // namespace echo
