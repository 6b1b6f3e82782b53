/*
 * Prints log messages to standard output, either verbatim when the level allows or through a
 * printf expansion cut to a given capacity.
 */
#include "config/MessageLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace echo {

void MessageLog::say(std::int32_t messageLevel, std::string_view text) const {
  if (level_ >= messageLevel) {
    std::fwrite(text.data(), 1, text.size(), stdout);
  }
}

void MessageLog::printCapped(std::size_t capacity, const char* format, ...) {
  std::vector<char> buffer(capacity + 1);
  va_list args;
  va_start(args, format);
  const int written = std::vsnprintf(buffer.data(), buffer.size(), format, args);
  va_end(args);
  if (written < 0) {
    return;
  }
  // vsnprintf returns the untruncated length, so it is capped to what the buffer held.
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(written), capacity);
  std::fwrite(buffer.data(), 1, length, stdout);
}

} // namespace echo
