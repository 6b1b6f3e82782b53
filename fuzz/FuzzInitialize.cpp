// Start-up shared by every fuzz target: the readers report on standard
// output, the fuzzer on standard error; the readers' messages are dropped so
// that the fuzzer runs at full speed.
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  echo::fuzz::silenceStandardOutput();
  return 0;
}
