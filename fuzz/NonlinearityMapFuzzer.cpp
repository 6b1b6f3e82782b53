// Nonlinear-parameter map file (--nonlinearity): int32 nbX, int32 nbZ, then
// nbZ rows of nbX float32; a loaded map is then sampled onto a field grid as
// the solvers do.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "medium/NonlinearParameter.h"
#include "propagation/BetaSampling.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  echo::NonlinearParameter map;
  if (map.loadFile(file.hold(data, size), 0.0192f, 0.06f) != echo::kSuccess) {
    return 0;
  }
  map.isHomogeneous();
  const std::vector<float> fieldX = {-0.03f, -0.01f, 0.0f, 0.005f, 0.02f, 0.05f};
  const std::vector<float> marchZ = {-0.001f, 0.0f, 0.01f, 0.03f, 0.06f, 0.1f};
  std::vector<float> samples;
  echo::sampleBetaOnGrid(map, 0.002f, fieldX, marchZ, false, samples);
  return 0;
}
