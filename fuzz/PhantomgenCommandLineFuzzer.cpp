// Command line of the phantom generator, read as the program reads it.
#include <cstddef>
#include <cstdint>

#include "apps/phantomgen/PhantomRequest.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  echo::fuzz::silenceStandardOutput();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  echo::fuzz::Arguments arguments("phantomgen", data, size);
  echo::PhantomRequest request;
  echo::readPhantomCommandLine(arguments.argc(), arguments.argv(), request);
  return 0;
}
