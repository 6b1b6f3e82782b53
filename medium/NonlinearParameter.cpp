#include "medium/NonlinearParameter.h"

#include <algorithm>
#include <cstdio>

#include "io/BinaryFileReader.h"

namespace echo {
namespace {

// beta = 1 + B/2A of soft tissue with B/A = 5.
constexpr float kBackgroundBeta = 3.5f;

std::size_t cellCount(std::int32_t nbX, std::int32_t nbZ) {
  return static_cast<std::size_t>(nbX) * static_cast<std::size_t>(nbZ);
}

// Constant map with the lateral axis centred on the probe axis and nbZ depths
// spread evenly over 0...zMax. A single row sits at depth 0.
void buildConstantMap(NonlinearParameter& map, std::int32_t nbX, std::int32_t nbZ, float dx,
                      float zMax) {
  map.nbX = std::max(nbX, 0);
  map.nbZ = std::max(nbZ, 0);
  map.dx = dx;
  map.zMax = zMax;
  map.betaMap.assign(cellCount(map.nbX, map.nbZ), kBackgroundBeta);
  map.xAxis.resize(static_cast<std::size_t>(map.nbX));
  for (std::int32_t i = 0; i < map.nbX; ++i) {
    map.xAxis[static_cast<std::size_t>(i)] = static_cast<float>(i - map.nbX / 2) * dx;
  }
  map.zAxis.assign(static_cast<std::size_t>(map.nbZ), 0.0f);
  const auto lastRow = static_cast<float>(map.nbZ - 1);
  for (std::int32_t i = 1; i < map.nbZ; ++i) {
    map.zAxis[static_cast<std::size_t>(i)] = static_cast<float>(i) / lastRow * zMax;
  }
}

} // namespace

NonlinearParameter::NonlinearParameter()
    : betaMap(cellCount(10, 10), 0.0f), xAxis(10, 0.0f), zAxis(10, 0.0f) {}

void NonlinearParameter::defineConstant(std::int32_t newNbX, std::int32_t newNbZ, float newDx,
                                        float newZMax) {
  std::printf("Definition of the nonlinear parameter with constant value\n");
  buildConstantMap(*this, newNbX, newNbZ, newDx, newZMax);
  std::printf("Zmax : %f\n", static_cast<double>(zMax));
  updateRange();
}

void NonlinearParameter::ensureDefault(std::int32_t newNbX, float newDx, float newZMax) {
  const bool geometryChanged = newNbX != nbX || newDx != dx || newZMax != zMax;
  if (geometryChanged && !loadedFromFile) {
    buildConstantMap(*this, newNbX, 1000, newDx, newZMax);
  }
  updateRange();
}

ErrorCode NonlinearParameter::loadFile(const std::string& path, float width, float newZMax) {
  BinaryFileReader reader(path);
  if (!reader.isOpen()) {
    return kBetaFileError;
  }
  // The whole file is read before the map is touched, so that a refused file
  // leaves the previous map in place.
  std::int32_t fileNbX = 0;
  std::int32_t fileNbZ = 0;
  std::vector<float> values;
  if (!reader.readInt32(fileNbX) || !reader.readInt32(fileNbZ) || fileNbX <= 0 || fileNbZ <= 0 ||
      !reader.readFloats(cellCount(fileNbX, fileNbZ), values)) {
    std::printf("The nonlinear parameter file %s is truncated\n", path.c_str());
    return kBetaFileError;
  }

  defineConstant(fileNbX, fileNbZ, width / static_cast<float>(fileNbX), newZMax);
  // The file stores rows of constant depth (x fastest); the map is x-major.
  const auto columns = static_cast<std::size_t>(fileNbX);
  const auto rows = static_cast<std::size_t>(fileNbZ);
  for (std::size_t iz = 0; iz < rows; ++iz) {
    for (std::size_t ix = 0; ix < columns; ++ix) {
      betaMap[ix * rows + iz] = values[ix + iz * columns];
    }
  }
  loadedFromFile = true;
  sourceFile = path;
  updateRange();
  return kSuccess;
}

void NonlinearParameter::updateRange() {
  if (betaMap.empty()) {
    minValue = 0;
    maxValue = 0;
  } else {
    const auto [lowest, highest] = std::minmax_element(betaMap.begin(), betaMap.end());
    minValue = *lowest;
    maxValue = *highest;
  }
  homogeneous = minValue == maxValue;
}

bool NonlinearParameter::isHomogeneous() {
  updateRange();
  return homogeneous;
}

} // namespace echo
