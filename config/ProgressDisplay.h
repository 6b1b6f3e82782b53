#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace echo {

// One line of progress of a long loop ("<label>: <done> of <total> <unit>,
// <time> left"), rewritten in place on a terminal at most a few times a
// second and erased when the loop ends. Shown on standard error only when it
// is a terminal, so logs and pipes receive nothing and standard output is
// never touched.
class ProgressDisplay {
public:
  // On standard error when `wanted` and standard error is a terminal;
  // otherwise silent.
  static ProgressDisplay onTerminal(const char* label, const char* unit, bool wanted = true);

  // On `stream` when `enabled` (null: silent).
  ProgressDisplay(std::FILE* stream, bool enabled, const char* label, const char* unit);
  ~ProgressDisplay() { finish(); }
  ProgressDisplay(const ProgressDisplay&) = delete;
  ProgressDisplay& operator=(const ProgressDisplay&) = delete;
  ProgressDisplay(ProgressDisplay&& other) noexcept;
  ProgressDisplay& operator=(ProgressDisplay&&) = delete;

  // `done` of `total` finished; the time left is extrapolated from the time
  // since construction. Written when at least the refresh interval has passed
  // since the last line (the first call always writes).
  void update(std::int64_t done, std::int64_t total);

  // Erases the line once something was written; later updates are ignored.
  void finish();

  // Seconds between two lines.
  static constexpr double kRefreshSeconds = 0.25;

private:
  using Clock = std::chrono::steady_clock;

  std::FILE* stream_ = nullptr; // null when silent or finished
  const char* label_;
  const char* unit_;
  Clock::time_point start_;
  Clock::time_point lastShown_;
  bool shown_ = false;
};

// "3 h 05 min", "4 min 07 s" or "12 s" (whole seconds, rounded up) into
// `text`, cut to `size` characters with the terminator.
void formatDuration(double seconds, char* text, std::size_t size);

} // namespace echo
