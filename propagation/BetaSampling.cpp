#include "propagation/BetaSampling.h"

#include <cstdint>
#include <cstdio>

#include "io/AtomicOutputFile.h"
#include "medium/NonlinearParameter.h"
#include "propagation/FieldGrid.h"

namespace echo {

namespace {

// The sampled map in the file layout: Nz rows of Nx values (x fastest), the
// transpose of the in-memory order, written under a temporary name so that a
// map cut short never stands under the file's name.
ErrorCode writeSampledMap(const std::string& path, const std::vector<float>& samples,
                          std::int32_t nbX, std::int32_t nbZ) {
  AtomicOutputFile file(path);
  const std::size_t nx = static_cast<std::size_t>(nbX);
  const std::size_t nz = static_cast<std::size_t>(nbZ);
  const std::int32_t header[2] = {nbX, nbZ};
  bool written = file.write(header, sizeof header);
  std::vector<float> row(nx);
  for (std::size_t k = 0; k < nz && written; ++k) {
    for (std::size_t ix = 0; ix < nx; ++ix) {
      row[ix] = samples[ix * nz + k];
    }
    written = file.write(row.data(), nx * sizeof(float));
  }
  if (!written || !file.commit()) {
    std::printf("Error writing the sampled nonlinear parameter file %s: %s\n", path.c_str(),
                file.failure().c_str());
    return kOpenFileError;
  }
  return kSuccess;
}

} // namespace

ErrorCode sampleBetaOnGrid(const NonlinearParameter& beta, float lineX,
                           const std::vector<float>& fieldX, const std::vector<float>& marchZ,
                           bool writeFile, std::vector<float>& samples) {
  const std::size_t nx = fieldX.size();
  const std::size_t nz = marchZ.size();
  std::vector<float> mapX(beta.xAxis.begin(), beta.xAxis.begin() + beta.nbX);
  for (float& abscissa : mapX) {
    abscissa -= lineX;
  }
  // The depth cell of each march plane is the same for every column.
  std::vector<std::size_t> rowOfPlane(nz);
  for (std::size_t k = 0; k < nz; ++k) {
    rowOfPlane[k] = static_cast<std::size_t>(lowerIndex(beta.zAxis.data(), beta.nbZ, marchZ[k]));
  }
  samples.resize(nx * nz);
  const std::size_t mapRows = static_cast<std::size_t>(beta.nbZ);
  for (std::size_t ix = 0; ix < nx; ++ix) {
    const std::size_t column =
        static_cast<std::size_t>(lowerIndex(mapX.data(), beta.nbX, fieldX[ix]));
    for (std::size_t k = 0; k < nz; ++k) {
      samples[ix * nz + k] = beta.betaMap[column * mapRows + rowOfPlane[k]];
    }
  }
  if (!writeFile) {
    return kSuccess;
  }
  return writeSampledMap(beta.betaPlaneFile, samples, static_cast<std::int32_t>(nx),
                         static_cast<std::int32_t>(nz));
}

} // namespace echo
