#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "medium/Scatterers.h"
#include "propagation/PropagationSetup.h"
#include "rf/DelayAndSum.h"
#include "rf/LineSynthesis.h"
#include "rf/RfScene.h"

namespace echo {
namespace {

using test::PropagationCase;
using testing::RfScene;

constexpr double kC = test::kSoundSpeed;
constexpr double kFs = RfScene::kSamplingFrequency;
constexpr double kFocusDepth = 25.0e-3;  // m
constexpr double kZMin = 4.0e-3;         // m, first depth of the RF traces
constexpr std::int32_t kNbElements = 32; // 6.4 mm aperture at 0.2 mm pitch
constexpr std::int32_t kPulsePeak = (RfScene::kPulseLength - 1) / 2; // envelope peak sample
constexpr std::int32_t kTraceLength = 1000;                          // RF samples

// The field transmitted by a 6.4 mm linear aperture (32 elements, 0.2 mm
// pitch) focused at 25 mm, computed by GASM in a linear, lossless medium on a
// 64 x 1 x 128 grid (elevation uniform: a 2-D field), 0.1 mm planes to 16 mm,
// with the 3 MHz pulse of the rf scene sampled at 40 MHz.
struct FocusedTransmission {
  PropagationCase propagation;
  ErrorCode result = kSuccess;

  FocusedTransmission() {
    propagation.setGrid(64, 1, 128, 0.1e-3f, 16.0e-3f);
    propagation.setAperture(kNbElements, 0.2e-3f, 1.0e-3f);
    propagation.setFocus(static_cast<float>(kFocusDepth), 1.0f); // no elevation lens
    const RfScene scene;
    Probe& probe = propagation.probe;
    probe.centralFrequency = scene.probe.centralFrequency;
    probe.samplingFrequency = scene.probe.samplingFrequency;
    probe.transmitSignal = scene.probe.transmitSignal;
    probe.transmitSignalLength = scene.probe.transmitSignalLength;
    propagation.space.zMin = static_cast<float>(kZMin);
    propagation.space.nbSamples = kTraceLength;
    result = propagation.run(false);
  }

  const PressureField& field() const { return propagation.field; }

  // Time signal stored at the cell of (x, z), in retarded time.
  std::vector<float> storedWaveform(float x, float z) const {
    std::int32_t ix = 0;
    while (std::fabs(field().xAxis[static_cast<std::size_t>(ix)] - x) > 1e-7f) {
      ++ix;
    }
    std::int32_t iz = 0;
    while (std::fabs(field().fieldZ[static_cast<std::size_t>(iz)] - z) > 1e-7f) {
      ++iz;
    }
    const std::vector<double> trace = propagation.trace(ix, 0, iz);
    return {trace.begin(), trace.end()};
  }

  // Absolute transmit time (samples after the centre of the aperture fires)
  // of sample 0 of the stored waveform at depth z: plane z holds the field
  // round(z / c fs) samples after the window time of its index, and the
  // emission starts at window sample sourceStartIndex.
  double storedWaveformOrigin(float z) const {
    return std::floor(static_cast<double>(z) / kC * kFs + 0.5) - propagation.probe.sourceStartIndex;
  }
};

const FocusedTransmission& transmission() {
  static const FocusedTransmission shared;
  return shared;
}

struct OffAxisPoint {
  float x, z; // m, on a cell of the field grid
};

// Points inside the geometric beam (half-width 3.2 mm (25 - z) / 25) and off
// its axis.
constexpr OffAxisPoint kPoints[] = {
    {1.1e-3f, 5.0e-3f}, {2.3e-3f, 5.0e-3f}, {1.5e-3f, 10.0e-3f}, {1.1e-3f, 15.0e-3f}};

// Lag (samples) at which `waveform` best matches `trace`.
std::ptrdiff_t bestLag(const float* trace, std::size_t n, const std::vector<float>& waveform) {
  std::ptrdiff_t best = 0;
  double bestValue = -1.0;
  const auto length = static_cast<std::ptrdiff_t>(waveform.size());
  for (std::ptrdiff_t lag = -length; lag < static_cast<std::ptrdiff_t>(n); ++lag) {
    double sum = 0.0;
    for (std::ptrdiff_t l = 0; l < length; ++l) {
      const std::ptrdiff_t k = lag + l;
      if (k >= 0 && k < static_cast<std::ptrdiff_t>(n)) {
        sum += static_cast<double>(trace[k]) * static_cast<double>(waveform[l]);
      }
    }
    if (sum > bestValue) {
      bestValue = sum;
      best = lag;
    }
  }
  return best;
}

// Envelope peak of a waveform, refined by a parabola through the three
// largest samples.
double envelopePeak(const std::vector<float>& waveform) {
  const std::vector<float> envelope =
      testing::demodulatedEnvelope(waveform.data(), waveform.size());
  const std::size_t k = testing::argMax(envelope);
  if (k == 0 || k + 1 == envelope.size()) {
    return static_cast<double>(k);
  }
  const double a = envelope[k - 1];
  const double b = envelope[k];
  const double c = envelope[k + 1];
  return static_cast<double>(k) + 0.5 * (a - c) / (a - 2.0 * b + c);
}

// Independent of how the field is stored: the focused pulse reaches a point
// inside the beam when the converging wavefront does, (F - |P - F|) / c after
// the centre of the aperture fires (the stationary arrival over the elements,
// reached through the element on the line from the focus through P).
TEST(DelayAndSumTiming, StoredFieldHoldsTheGeometricArrivalOfTheFocusedPulse) {
  const FocusedTransmission& t = transmission();
  ASSERT_EQ(t.result, kSuccess);
  for (const OffAxisPoint p : kPoints) {
    const double toFocus =
        std::hypot(static_cast<double>(p.x), kFocusDepth - static_cast<double>(p.z));
    const double arrival = (kFocusDepth - toFocus) / kC * kFs + kPulsePeak;
    const double measured = t.storedWaveformOrigin(p.z) + envelopePeak(t.storedWaveform(p.x, p.z));
    EXPECT_NEAR(measured, arrival, 2.0) << "x' = " << p.x << ", z = " << p.z;
  }
}

// Each element's trace holds the waveform stored at the scatterer's cell, its
// share 1 / 32 of the amplitude, at its absolute transmit time, delayed by the
// receive travel time R_j / c, counted from the first trace time 2 zMin / c.
TEST(DelayAndSumTiming, TraceIsTheStoredWaveformDelayedByTheReceivePath) {
  const FocusedTransmission& t = transmission();
  ASSERT_EQ(t.result, kSuccess);
  for (const OffAxisPoint p : kPoints) {
    Scatterers scatterers;
    scatterers.count = 1;
    scatterers.x = {p.x};
    scatterers.y = {t.field().yAxis[0]};
    scatterers.z = {p.z};
    scatterers.amplitude = {1.0f};
    scatterers.selection = {0};
    scatterers.windowCount = 1;
    Probe probe = t.propagation.probe;
    const PropagationCase& c = t.propagation;
    const LineSynthesis input{probe, c.space, scatterers, c.options, c.field, c.log};
    std::vector<float> channels(static_cast<std::size_t>(kNbElements * kTraceLength));
    ASSERT_EQ(synthesizeDelayAndSum(input, 0, channels.data()), kSuccess);

    const std::vector<float> waveform = t.storedWaveform(p.x, p.z);
    const double origin = t.storedWaveformOrigin(p.z) - 2.0 * kZMin / kC * kFs;
    for (std::size_t j = 0; j < kNbElements; ++j) {
      const double ex = p.x - probe.elementPositions[j].x;
      const double ey = t.field().yAxis[0];
      const double ez = p.z;
      const double receive = std::sqrt(ex * ex + ey * ey + ez * ez) / kC * kFs;
      const float* trace = channels.data() + j * kTraceLength;
      const std::ptrdiff_t lag = bestLag(trace, kTraceLength, waveform);
      EXPECT_NEAR(static_cast<double>(lag), origin + receive, 1.0)
          << "x' = " << p.x << ", z = " << p.z << ", element " << j;
      float mismatch = 0.0f;
      for (std::ptrdiff_t k = 0; k < kTraceLength; ++k) {
        const std::ptrdiff_t l = k - lag;
        const bool held = l >= 0 && l < static_cast<std::ptrdiff_t>(waveform.size());
        const float expected = held ? waveform[static_cast<std::size_t>(l)] / kNbElements : 0.0f;
        mismatch = std::max(mismatch, std::fabs(trace[k] - expected));
      }
      EXPECT_EQ(mismatch, 0.0f) << "x' = " << p.x << ", z = " << p.z << ", element " << j;
    }
  }
}

} // namespace
} // namespace echo
