#pragma once

#include <cstdint>
#include <ctime>

namespace echo {

// Stores the processor clock in mark and returns it.
std::int32_t startClock(std::clock_t& mark);

// Milliseconds of processor time since startClock(mark), in single precision.
float elapsedMs(const std::clock_t& mark);

} // namespace echo
