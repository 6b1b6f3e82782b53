// Scatterer file: int32 N, then N x, y, z and amplitude float32. An imported
// set must come out in ascending x, the order the line synthesis relies on.
#include <cstddef>
#include <cstdint>

#include "config/Space.h"
#include "fuzz/FuzzSupport.h"
#include "medium/Scatterers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  echo::Space space;
  space.xMax = 0.02f;
  space.yMax = 0.005f;
  space.zMin = 0.001f;
  space.zMax = 0.06f;
  echo::Scatterers set;
  if (set.importFile(file.hold(data, size), space) != echo::kSuccess) {
    return 0;
  }
  for (std::size_t i = 1; i < set.x.size(); ++i) {
    if (set.x[i] < set.x[i - 1]) {
      __builtin_trap(); // not in ascending x
    }
  }
  return 0;
}
