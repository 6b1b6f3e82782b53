#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "io/Envelope.h"

namespace echo {
namespace {

// For a sinusoid sampled four times per period, the samples a quarter period
// apart are sin and cos of the same phase, and max + min/2 estimates
// sqrt(sin^2 + cos^2) within [1, sqrt(1.25)] of the amplitude.
TEST(QuarterPeriodEnvelope, TracksTheAmplitudeOfASinusoid) {
  const int n = 64;
  const float amplitude = 2.0f;
  std::vector<float> rf(n);
  for (int i = 0; i < n; ++i) {
    rf[static_cast<std::size_t>(i)] =
        amplitude * static_cast<float>(std::sin(0.3 + M_PI / 2.0 * i));
  }
  std::vector<float> envelope(n, -1.0f);
  quarterPeriodEnvelope(rf.data(), envelope.data(), n, 1);
  for (int i = 0; i < n - 1; ++i) {
    const float e = envelope[static_cast<std::size_t>(i)];
    EXPECT_GE(e, amplitude * 0.999f);
    EXPECT_LE(e, amplitude * std::sqrt(1.25f) * 1.001f);
  }
  EXPECT_EQ(envelope[n - 1], 0.0f);
}

TEST(QuarterPeriodEnvelope, PairsAndTail) {
  const std::vector<float> rf = {1.0f, -4.0f, 2.0f, 0.5f, -3.0f};
  struct Case {
    int lag;
    std::vector<float> envelope;
  };
  const Case cases[] = {
      {0, {1.5f, 6.0f, 3.0f, 0.75f, 4.5f}}, {2, {2.5f, 4.25f, 4.0f, 0.0f, 0.0f}},
      {4, {3.5f, 0.0f, 0.0f, 0.0f, 0.0f}},  {5, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
      {9, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},  {-1, {0.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    std::vector<float> envelope(rf.size(), -1.0f);
    quarterPeriodEnvelope(rf.data(), envelope.data(), 5, c.lag);
    EXPECT_EQ(envelope, c.envelope) << "lag " << c.lag;
  }
}

} // namespace
} // namespace echo
