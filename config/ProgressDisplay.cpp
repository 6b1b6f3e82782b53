/*
 * Keeps one progress line on a stream, or stays silent when there is none. A null stream_ is the
 * state shared by "silent" and "finished", so update returns at once in both cases. update
 * rewrites the line at most every kRefreshSeconds and adds an estimate of the time left. finish
 * erases the line. A move hands the stream over, so only one object erases the line.
 */
#include "config/ProgressDisplay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <unistd.h>

namespace echo {

ProgressDisplay ProgressDisplay::onTerminal(const char* label, const char* unit, bool wanted) {
  // isatty returns 1 only for a terminal, so pipes and log files get a silent display.
  const bool terminal = wanted && isatty(fileno(stderr)) == 1;
  return ProgressDisplay(stderr, terminal, label, unit);
}

ProgressDisplay::ProgressDisplay(std::FILE* stream, bool enabled, const char* label,
                                 const char* unit)
    : stream_(enabled ? stream : nullptr), label_(label), unit_(unit), start_(Clock::now()),
      lastShown_(start_) {}

// The source is left with a null stream, so its destructor writes nothing.
ProgressDisplay::ProgressDisplay(ProgressDisplay&& other) noexcept
    : stream_(std::exchange(other.stream_, nullptr)), label_(other.label_), unit_(other.unit_),
      start_(other.start_), lastShown_(other.lastShown_), shown_(other.shown_) {}

void ProgressDisplay::update(std::int64_t done, std::int64_t total) {
  if (stream_ == nullptr) {
    return;
  }
  const Clock::time_point now = Clock::now();
  // When shown_ is false, the first call writes whatever time has passed.
  if (shown_ && std::chrono::duration<double>(now - lastShown_).count() < kRefreshSeconds) {
    return;
  }
  lastShown_ = now;
  shown_ = true;
  // Carriage return and erase to the end of the line: the line is rewritten
  // in place.
  std::fprintf(stream_, "\r\033[K%s: %lld of %lld %s", label_, static_cast<long long>(done),
               static_cast<long long>(total), unit_);
  // No estimate is shown when done is 0, which would divide by zero, or when the work is complete.
  if (done > 0 && done < total) {
    const double elapsed = std::chrono::duration<double>(now - start_).count();
    // The estimate assumes a constant rate: 10 of 40 done after 5 s gives 5 / 10 * 30 = 15 s left.
    const double left = elapsed / static_cast<double>(done) * static_cast<double>(total - done);
    char duration[48];
    formatDuration(left, duration, sizeof duration);
    std::fprintf(stream_, ", %s left", duration);
  }
  std::fflush(stream_);
}

void ProgressDisplay::finish() {
  if (stream_ != nullptr && shown_) {
    std::fputs("\r\033[K", stream_);
    std::fflush(stream_);
  }
  stream_ = nullptr;
}

void formatDuration(double seconds, char* text, std::size_t size) {
  const double whole = std::ceil(std::max(seconds, 0.0));
  // The negated test also catches NaN, which std::max and ceil pass through.
  if (!(whole < 1e9)) {
    std::snprintf(text, size, "more than 30 years");
    return;
  }
  const auto total = static_cast<long long>(whole);
  const long long hours = total / 3600;
  // For 3725 s the hours are 1, the minutes 2 and the rest 5, shown as "1 h 02 min" without the
  // seconds.
  const long long minutes = total / 60 % 60;
  const long long rest = total % 60;
  if (hours > 0) {
    std::snprintf(text, size, "%lld h %02lld min", hours, minutes);
  } else if (minutes > 0) {
    std::snprintf(text, size, "%lld min %02lld s", minutes, rest);
  } else {
    std::snprintf(text, size, "%lld s", rest);
  }
}

} // namespace echo
