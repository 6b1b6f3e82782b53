#include "medium/NonlinearParameterWriter.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "medium/NonlinearParameter.h"

namespace echo {

ErrorCode saveNonlinearParameterFile(const NonlinearParameter& map, const std::string& fileName) {
  const auto columns = static_cast<std::size_t>(map.nbX > 0 ? map.nbX : 0);
  const auto rows = static_cast<std::size_t>(map.nbZ > 0 ? map.nbZ : 0);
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
      fileOrder[ix + iz * columns] = map.betaMap[ix * rows + iz];
    }
  }
  const std::string partName = fileName + ".part";
  std::FILE* file = std::fopen(partName.c_str(), "wb");
  int error = file == nullptr ? errno : 0;
  if (file != nullptr) {
    const std::int32_t sizes[2] = {map.nbX, map.nbZ};
    const bool written =
        std::fwrite(sizes, sizeof sizes, 1, file) == 1 &&
        std::fwrite(fileOrder.data(), sizeof(float), fileOrder.size(), file) == fileOrder.size();
    error = written ? 0 : (errno != 0 ? errno : EIO);
    if (std::fclose(file) != 0 && error == 0) {
      error = errno;
    }
    if (error == 0 && std::rename(partName.c_str(), fileName.c_str()) != 0) {
      error = errno;
    }
    if (error != 0) {
      std::remove(partName.c_str());
    }
  }
  if (error != 0) {
    std::printf("Error writing the nonlinear parameter file %s: %s\n", fileName.c_str(),
                std::strerror(error));
    return kOpenFileError;
  }
  return kSuccess;
}

} // namespace echo
