#include "config/Clock.h"

namespace echo {

std::int32_t startClock(std::clock_t& mark) {
  mark = std::clock();
  return static_cast<std::int32_t>(mark);
}

float elapsedMs(const std::clock_t& mark) {
  // clock() ticks converted to the milliseconds the progress messages show.
  const float seconds =
      static_cast<float>(std::clock() - mark) / static_cast<float>(CLOCKS_PER_SEC);
  return seconds * 1000.0f;
}

} // namespace echo
