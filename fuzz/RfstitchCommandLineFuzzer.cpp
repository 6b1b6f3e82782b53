// Command line of the line merging program, read as the program reads it.
#include <cstddef>
#include <cstdint>

#include "apps/rfstitch/RfstitchCommandLine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  echo::fuzz::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  echo::fuzz::Arguments arguments("rfstitch", data, size);
  echo::RfstitchRequest request;
  echo::readRfstitchCommandLine(arguments.argc(), arguments.argv(), request);
  return 0;
}
