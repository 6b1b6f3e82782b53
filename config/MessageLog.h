#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace echo {

// Levelled console printer: a message of level L is printed when the log's
// level is at least L. Everything goes to standard output.
class MessageLog {
public:
  void setLevel(std::int32_t level) { level_ = level; }
  std::int32_t getLevel() const { return level_; }

  // Prints the text unchanged (a '%' in it is not a format directive).
  void say(std::int32_t messageLevel, std::string_view text) const;

  // Expands a printf format; reals are passed as double. The expansion is cut
  // to 1023 characters, or 4999 when an argument is a text or when four or
  // more integers are given.
  template <class... Args>
  void sayf(std::int32_t messageLevel, const char* format, Args... args) const {
    static_assert(((std::is_arithmetic_v<Args> || std::is_same_v<Args, const char*> ||
                    std::is_same_v<Args, char*>)&&...),
                  "log arguments are numbers or C strings");
    if (level_ < messageLevel) {
      return;
    }
    constexpr bool hasText = (std::is_pointer_v<Args> || ...);
    constexpr int integers = (0 + ... + (std::is_integral_v<Args> ? 1 : 0));
    constexpr std::size_t capacity = (hasText || integers >= 4) ? 4999 : 1023;
    printCapped(capacity, format, promote(args)...);
  }

private:
  template <class T> static auto promote(T value) {
    if constexpr (std::is_floating_point_v<T>) {
      return static_cast<double>(value);
    } else {
      return value;
    }
  }
  static void printCapped(std::size_t capacity, const char* format, ...)
      __attribute__((format(printf, 2, 3)));

  std::int32_t level_ = 2;
};

} // namespace echo
