/*
 * Checks convolveCausal, which adds into y the causal convolution of a pulse s with a response h.
 * The convolution runs up to an end index and is clipped to the trace length. A hand-sized case
 * pins down the onset and the cut-off at the end. A random case is compared bit for bit with a
 * direct double loop summed in the same order, and a pulse longer than the trace must write only
 * inside the trace.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "rf/Convolution.h"

namespace echo {
namespace {

// Direct evaluation of the two sums, term by term in ascending q.
std::vector<float> reference(const std::vector<float>& h, const std::vector<float>& s,
                             std::vector<float> y, std::int32_t end) {
  // The first loop covers the onset m < k, where only pulse samples q <= m overlap. The second
  // loop uses the whole pulse from k up to end. Samples from end onward are left as given.
  const auto k = static_cast<std::int32_t>(s.size());
  for (std::int32_t m = 0; m < k; ++m) {
    for (std::int32_t q = 0; q <= m; ++q) {
      y[m] += s[q] * h[m - q];
    }
  }
  for (std::int32_t m = k; m < end; ++m) {
    for (std::int32_t q = 0; q < k; ++q) {
      y[m] += s[q] * h[m - q];
    }
  }
  return y;
}

TEST(ConvolveCausal, CoversThePulseOnsetThenStopsAtTheEnd) {
  const std::vector<float> h = {1, 0, 0, 0, 0, 1, 0, 0};
  const std::vector<float> s = {2, 3, 5};
  struct Case {
    std::int32_t end;
    std::vector<float> expected;
  };
  // With h impulses at 0 and 5, samples 0 to 2 gain 2, 3 and 5. They are written even when end is
  // 2 or -4, so the onset is always covered. End 5 stops just before the second echo, and end 8
  // adds it at samples 5 to 7.
  for (const Case& c :
       {Case{5, {9, 10, 12, 7, 7, 7, 7, 7}}, Case{2, {9, 10, 12, 7, 7, 7, 7, 7}},
        Case{8, {9, 10, 12, 7, 7, 9, 10, 12}}, Case{-4, {9, 10, 12, 7, 7, 7, 7, 7}}}) {
    std::vector<float> y(8, 7.0f);
    convolveCausal(h.data(), s.data(), 3, y.data(), c.end, 8);
    EXPECT_EQ(y, c.expected) << "end " << c.end;
  }
}

TEST(ConvolveCausal, MatchesTheDirectSumsBitForBit) {
  std::mt19937 generator(7);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  std::vector<float> h(300);
  std::vector<float> s(41);
  std::vector<float> y(300);
  for (float& v : h)
    v = value(generator);
  for (float& v : s)
    v = value(generator);
  for (float& v : y)
    v = value(generator);
  std::vector<float> result = y;
  // End 237 is below the length 300, so the random tail must stay as initialised in both the
  // result and the reference.
  convolveCausal(h.data(), s.data(), 41, result.data(), 237, 300);
  EXPECT_EQ(result, reference(h, s, y, 237));
}

// A pulse longer than the trace: only the trace's own samples are written.
TEST(ConvolveCausal, PulseLongerThanTheTraceStaysInside) {
  const std::vector<float> h = {1, 2, 3, 4};
  const std::vector<float> s = {1, 1, 1, 1, 1, 1};
  std::vector<float> y(4, 0.0f); // exactly the trace: the sanitizer sees any overrun
  // Both the end of 9 and the pulse of 6 exceed the 4-sample trace. Each y[m] is the running sum
  // of h[0..m], giving 1, 3, 6 and 10.
  convolveCausal(h.data(), s.data(), 6, y.data(), 9, 4);
  EXPECT_EQ(y, (std::vector<float>{1, 3, 6, 10}));
}

} // namespace
} // namespace echo
