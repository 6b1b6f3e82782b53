// Apodization weight file (--apod_TX, --apod_RX): int32 K, then K float32.
// The first input byte says whether the probe has as many elements as the
// file announces (so that the weights are read) or a fixed 64.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/Probe.h"
#include "fuzz/FuzzSupport.h"
#include "probe/Apodization.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  if (size < 1) {
    return 0;
  }
  const bool matchingProbe = (data[0] & 1) != 0;
  ++data;
  --size;
  echo::Probe probe;
  probe.nbElements = 64;
  if (matchingProbe && size >= sizeof(std::int32_t)) {
    std::int32_t count = 0;
    std::memcpy(&count, data, sizeof count);
    probe.nbElements = std::max(count, 0); // the settings checks refuse negative counts
  }
  if (echo::loadApodizationFile(probe, true, file.hold(data, size)) == echo::kSuccess &&
      probe.apodizationRx.size() != static_cast<std::size_t>(probe.nbElements)) {
    __builtin_trap(); // one weight per element
  }
  return 0;
}
