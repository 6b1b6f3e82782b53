// Pressure-field file (field_%03d.bin): seven int32 words, axes, peak arrays
// and optional time-resolved fields. A field that was read is written again
// (to /dev/null), which checks its arrays against its sizes.
#include <cstddef>
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "propagation/PressureField.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static echo::fuzz::MemoryFile file;
  echo::PressureField field;
  if (field.readFieldFile(file.hold(data, size)) == echo::kSuccess &&
      field.writeFieldFile("/dev/null", true, true) != echo::kSuccess) {
    __builtin_trap(); // a field as read is consistent with its sizes
  }
  return 0;
}
