#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

// Largest thread count a computation accepts.
inline constexpr std::int32_t kMaxThreads = 1024;

// Threads of one computation (field propagation or RF synthesis of a line):
// `requested` when positive; otherwise the environment variable
// ECHOSIM_THREADS when it is set and not empty; otherwise every core of the
// machine. An ECHOSIM_THREADS that is not a whole number from 1 to kMaxThreads,
// or a `requested` above kMaxThreads, is refused with a console message naming
// it (kInvalidSettings) and leaves `count` unchanged.
ErrorCode resolveThreadCount(std::int32_t requested, std::int32_t& count);

} // namespace echo
