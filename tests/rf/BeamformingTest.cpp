/*
 * Exercises the receive-side beamforming routines on small synthetic probes: linear resampling
 * with end-hold, dynamic-focus summation through a single centre element, plain weighting when
 * prebeamformed traces are kept, and plane-wave delay lookup after the depth table is filled. The
 * shared Receiver builds a probe whose elements are centred on x = 0 at 0.3 mm pitch, with traces
 * starting at 5 mm. Each test fills its channel traces with a ramp, a sinusoid or a known pattern
 * and checks the output sample by sample.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "config/Probe.h"
#include "config/Space.h"
#include "rf/Beamforming.h"

namespace echo {
namespace {

// Minimal receive setup with c = 1540 m/s, fs = 40 MHz and every element active; all other probe
// and space fields keep their defaults.
struct Receiver {
  Probe probe;
  Space space;

  Receiver(std::int32_t nbElements, std::int32_t nbSamples) {
    probe.soundSpeed = 1540.0f;
    probe.samplingFrequency = 40.0e6f;
    probe.pitch = 0.3e-3f;
    probe.nbElements = nbElements;
    probe.nbActiveElements = nbElements;
    // Element j sits at (j - (n - 1) / 2) times the pitch, so the array is centred on x = 0. With
    // 64 elements, element 0 is at -31.5 × 0.3 mm = -9.45 mm, and a lone element lies at the
    // origin.
    for (std::int32_t j = 0; j < nbElements; ++j) {
      probe.elementPositions.push_back(
          {(static_cast<float>(j) - static_cast<float>(nbElements - 1) * 0.5f) * probe.pitch,
           0.0f});
    }
    space.zMin = 5.0e-3f;
    space.nbSamples = nbSamples;
  }
};

TEST(ResampleLinear, InterpolatesInsideAndHoldsTheEndValuesOutside) {
  const std::vector<float> xp = {0.0f, 1.0f, 2.0f, 3.0f};
  const std::vector<float> xq = {-1.0f, 0.5f, 2.5f, 5.0f};
  std::vector<float> yp = {10.0f, 20.0f, 40.0f, 80.0f};
  std::vector<float> scratch(4);
  // yp is rewritten in place, with scratch holding the same count. At 0.5 the result is midway
  // between 10 and 20, giving 15, and at 2.5 it is midway between 40 and 80, giving 60. The
  // queries -1 and 5 hold the end values 10 and 80.
  resampleLinear(xp.data(), yp.data(), xq.data(), 4, scratch.data());
  EXPECT_EQ(yp, (std::vector<float>{10.0f, 15.0f, 60.0f, 80.0f}));

  const std::vector<float> atEnds = {0.0f, 0.0f, 3.0f, 3.0f};
  std::vector<float> values = {10.0f, 20.0f, 40.0f, 80.0f};
  // Queries that land exactly on the first or last abscissa return those end values.
  resampleLinear(xp.data(), values.data(), atEnds.data(), 4, scratch.data());
  EXPECT_EQ(values, (std::vector<float>{10.0f, 10.0f, 80.0f, 80.0f}));
}

// On the axis with no steering the receive delay equals the line's own: the
// trace is added unchanged, times its weight.
TEST(DynamicFocus, CentreElementOnAnUnsteeredLineIsUnchanged) {
  Receiver receiver(1, 200);
  std::vector<float> channels(200);
  for (std::size_t k = 0; k < channels.size(); ++k) {
    channels[k] = std::sin(0.3f * static_cast<float>(k));
  }
  const std::vector<float> original = channels;
  // The output starts at 1, so the expectation 1 + 0.5 × trace shows that the routine adds into
  // the output rather than overwriting it.
  std::vector<float> output(200, 1.0f);
  const float weight = 0.5f;
  BeamformingScratch scratch(200);
  beamformDynamicFocus(receiver.probe, receiver.space, output.data(), channels.data(), &weight,
                       0.0f, scratch);
  for (std::size_t k = 0; k < output.size(); ++k) {
    EXPECT_NEAR(output[k], 1.0f + 0.5f * original[k], 1e-4f) << k;
  }
}

TEST(FormOutputTraces, PrebeamformedTracesAreWeightedChannels) {
  Receiver receiver(64, 50);
  // One output trace per element, so each element's weighted channel is kept separately.
  receiver.probe.nbRfChannels = 64;
  std::vector<float> channels(64 * 50);
  std::vector<float> weights(64);
  for (std::size_t i = 0; i < channels.size(); ++i) {
    // The period of 97 differs from the trace length of 50, so traces differ from one another and
    // a swap of elements would show.
    channels[i] = static_cast<float>(i % 97) - 40.0f;
  }
  for (std::size_t j = 0; j < weights.size(); ++j) {
    weights[j] = 0.25f * static_cast<float>(j);
  }
  std::vector<float> output(64 * 50, -1.0f);
  BeamformingScratch scratch(50);
  // The true flag takes the prebeamformed path. Each output sample is overwritten, and the initial
  // -1 disappears.
  formOutputTraces(receiver.probe, receiver.space, true, output.data(), channels.data(),
                   weights.data(), 0.0f, scratch);
  for (std::size_t i = 0; i < output.size(); ++i) {
    // Traces are 50 samples long, so i / 50 is the element index. A single multiply allows exact
    // equality.
    ASSERT_EQ(output[i], channels[i] * weights[i / 50]) << i;
  }
}

// Unsteered plane wave, output trace at the element itself: transmit and
// receive depth d_k give E = k + 1, so sample k reads the trace one sample
// later; past the end of the trace, sample 1 is read.
TEST(PlaneWave, ReadsOneSampleLaterAndSampleOneOutsideTheTrace) {
  constexpr std::int32_t n = 60;
  Receiver receiver(1, n);
  std::vector<float> channels(n);
  for (std::size_t k = 0; k < channels.size(); ++k) {
    channels[k] = static_cast<float>(k);
  }
  const float weight = 2.0f;
  std::vector<float> output(n, -1.0f);
  BeamformingScratch scratch(n);
  // beamformPlaneWave reads scratch.depth, so the table must be filled first for the same probe,
  // space and angle.
  fillDepthTable(scratch.depth, receiver.probe, receiver.space, 0.0f);
  beamformPlaneWave(receiver.probe, receiver.space, output.data(), channels.data(), &weight, 0.0f,
                    scratch);
  // Sample n - 2 sits on the boundary E = n - 1, where rounding decides.
  for (std::int32_t k = 0; k < n - 2; ++k) {
    // On the ramp, reading sample k + 1 gives k + 1, and the weight of 2 doubles it. The
    // expectation has no -1 term, so this path writes the output instead of adding to it.
    EXPECT_NEAR(output[static_cast<std::size_t>(k)], 2.0f * static_cast<float>(k + 1), 1e-3f) << k;
  }
  // The last sample falls past the trace and reads channels[1] = 1, giving 2.
  EXPECT_NEAR(output[n - 1], 2.0f * channels[1], 1e-6f);
}

} // namespace
} // namespace echo
