#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "propagation/PropagationSetup.h"
#include "support/ScopedEnvironment.h"

namespace echo::test {
namespace {

using testing::ScopedEnvironment;

// A focused, attenuated, nonlinear field on a small grid with fewer columns
// than the transforms of a thread could share evenly: 9 x 5 columns, 7 active
// elements, a 3-cycle burst at 2 MHz in 96 samples at 32 MHz, 21 planes, the
// time-resolved field kept.
void makeFocusedField(PropagationCase& c, bool freeField, std::int32_t threads) {
  c.setGrid(9, 5, 96, 5e-4f, 0.01f);
  c.setAperture(7, 3e-4f, 1e-3f);
  c.setFocus(0.006f, 0.006f);
  c.setBurst(2e6f, 32e6f, 3, 1, 2e6f);
  c.setAttenuation(0.5f, 1.1f);
  c.setBeta(3.5f);
  c.options.freeField = freeField;
  c.options.nbThreads = threads;
}

struct FieldValues {
  std::vector<float> peakLinear;
  std::vector<float> peakNonlinear;
  std::vector<float> fullField;
};

FieldValues propagate(bool svea, bool freeField, std::int32_t threads) {
  PropagationCase c;
  makeFocusedField(c, freeField, threads);
  EXPECT_EQ(c.run(svea), kSuccess);
  return {c.field.peakLinear, c.field.peakNonlinear, c.field.fullField};
}

bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// Largest difference relative to the largest magnitude of `reference`.
double relativeDifference(const std::vector<float>& values, const std::vector<float>& reference) {
  EXPECT_EQ(values.size(), reference.size());
  double largest = 0;
  double difference = 0;
  for (std::size_t i = 0; i < std::min(values.size(), reference.size()); ++i) {
    largest = std::max(largest, std::fabs(static_cast<double>(reference[i])));
    difference = std::max(
        difference, std::fabs(static_cast<double>(values[i]) - static_cast<double>(reference[i])));
  }
  return largest > 0 ? difference / largest : difference;
}

// GASM plans its transforms by estimate, which computes the same values on
// any number of threads, and its per-point passes split the points without
// reordering any sum: the field is the same bit for bit, on the periodic grid
// and in free field.
TEST(ParallelPropagation, GasmFieldIsTheSameBitForBitWhateverTheThreadCount) {
  for (const bool freeField : {false, true}) {
    const FieldValues one = propagate(false, freeField, 1);
    ASSERT_GT(*std::max_element(one.peakNonlinear.begin(), one.peakNonlinear.end()), 0.0f);
    for (const std::int32_t threads : {2, 3}) {
      const FieldValues many = propagate(false, freeField, threads);
      EXPECT_TRUE(sameBits(many.peakLinear, one.peakLinear)) << threads << " " << freeField;
      EXPECT_TRUE(sameBits(many.peakNonlinear, one.peakNonlinear)) << threads << " " << freeField;
      EXPECT_TRUE(sameBits(many.fullField, one.fullField)) << threads << " " << freeField;
    }
  }
}

// SVEA measures its transform plans, which may round differently from one
// planning to the next: the field agrees to 1e-6 of its peak, on the periodic
// grid and in free field.
TEST(ParallelPropagation, SveaFieldAgreesWhateverTheThreadCount) {
  for (const bool freeField : {false, true}) {
    const FieldValues one = propagate(true, freeField, 1);
    ASSERT_GT(*std::max_element(one.peakNonlinear.begin(), one.peakNonlinear.end()), 0.0f);
    for (const std::int32_t threads : {2, 3}) {
      const FieldValues many = propagate(true, freeField, threads);
      EXPECT_LT(relativeDifference(many.peakLinear, one.peakLinear), 1e-6) << threads;
      EXPECT_LT(relativeDifference(many.peakNonlinear, one.peakNonlinear), 1e-6) << threads;
      EXPECT_LT(relativeDifference(many.fullField, one.fullField), 1e-6) << threads;
    }
  }
}

// Standard error is no terminal under the test runner: no progress line; an
// ECHOSIM_THREADS that is no thread count is refused before any computation.
TEST(ParallelPropagation, ThreadCountFromTheEnvironment) {
  for (const bool svea : {false, true}) {
    PropagationCase c;
    makeFocusedField(c, false, 0);
    {
      ScopedEnvironment variable("ECHOSIM_THREADS", "2");
      ::testing::internal::CaptureStderr();
      EXPECT_EQ(c.run(svea), kSuccess);
      EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
    ScopedEnvironment variable("ECHOSIM_THREADS", "0");
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(c.run(svea), kInvalidSettings);
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("ECHOSIM_THREADS"), std::string::npos);
  }
}

} // namespace
} // namespace echo::test
