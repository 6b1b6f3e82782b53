/*
 * Picks a computation's thread count: the request when positive, then the ECHOSIM_THREADS
 * variable, then the machine's cores capped at kMaxThreads. Refused values print a message and
 * return kInvalidSettings without touching `count`.
 */
#include "config/ThreadCount.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace echo {

namespace {

constexpr const char* kVariable = "ECHOSIM_THREADS";

// Cores of the machine; 1 when the system does not tell.
std::int32_t machineCores() {
  const unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0) {
    return 1;
  }
  // Caps at kMaxThreads, so a 2048-core machine gives 1024.
  return cores < static_cast<unsigned>(kMaxThreads) ? static_cast<std::int32_t>(cores)
                                                    : kMaxThreads;
}

} // namespace

ErrorCode resolveThreadCount(std::int32_t requested, std::int32_t& count) {
  if (requested > kMaxThreads) {
    std::printf("The thread count %d is above the largest, %d\n", requested, kMaxThreads);
    return kInvalidSettings;
  }
  if (requested > 0) {
    count = requested;
    return kSuccess;
  }
  const char* text = std::getenv(kVariable);
  if (text == nullptr || *text == '\0') {
    count = machineCores();
    return kSuccess;
  }
  // strtol reports overflow only through errno, so errno is cleared first.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // Trailing text such as "8x" leaves end short of the terminator and is refused, as are 0 and
  // negative values.
  if (errno != 0 || *end != '\0' || value < 1 || value > kMaxThreads) {
    std::printf("%s must be a whole number of threads from 1 to %d, not \"%s\"\n", kVariable,
                kMaxThreads, text);
    return kInvalidSettings;
  }
  count = static_cast<std::int32_t>(value);
  return kSuccess;
}

} // namespace echo
