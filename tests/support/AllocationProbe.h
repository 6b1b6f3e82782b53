#pragma once

// Replaces the global operator new of the test program that includes this
// header (include it from ONE source file of a program only) so that a test
// can tell the largest single allocation a call made: a reader given a header
// that announces billions of values must refuse it before allocating them.

#include <cstddef>
#include <cstdlib>
#include <new>

namespace echo::testing {

inline std::size_t& largestAllocation() {
  static std::size_t largest = 0;
  return largest;
}

} // namespace echo::testing

// The replacement pair allocates with malloc and frees with free, which GCC
// cannot see through once it has inlined them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  std::size_t& largest = echo::testing::largestAllocation();
  if (size > largest) {
    largest = size;
  }
  if (void* block = std::malloc(size > 0 ? size : 1)) {
    return block;
  }
  throw std::bad_alloc();
}

void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
