/*
 * Tests the transmit pulse held in a Probe. synthesizeTransmitPulse builds the signal, its second
 * harmonic, the envelope and pulseLength from the frequencies, cycle count, phases and a window
 * name. envelopeWindowByName fills the envelope alone. loadTransmitSignalFile reads a count
 * followed by fundamental and then harmonic samples, and setupApodizationAndPulse builds both
 * apodizations and the pulse from the names in the settings. makePulseProbe sets 3 MHz, 100 MHz
 * sampling, 1540 m/s and 2 cycles. The refused settings and unreadable files must leave the
 * earlier pulse intact.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "ProbeTestFiles.h"
#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "probe/TransmitPulse.h"

namespace echo {
namespace {

// These constants mirror makePulseProbe so that the reference formulas use the same numbers as the
// code under test.
constexpr double kPi = std::numbers::pi;
constexpr double kF0 = 3e6;
constexpr double kFs = 100e6;
constexpr double kSoundSpeed = 1540.0;
// Printed for any name the envelope code does not know; "Rectangular" is among them, so it gets
// this message and a uniform envelope.
const std::string kRectangularMessage =
    "Un-referenced apodization function\nSet rectangular apodization\n";

// Both phases are in degrees: delayedPhaseDegrees shifts the pulse start in time, while
// phaseDegrees offsets the sine itself.
Probe makePulseProbe(float delayedPhaseDegrees, float phaseDegrees) {
  Probe probe;
  probe.centralFrequency = 3e6f;
  probe.samplingFrequency = 100e6f;
  probe.soundSpeed = 1540.0f;
  probe.nbCycles = 2.0f;
  probe.delayedTransmittedPhase = delayedPhaseDegrees;
  probe.transmittedPhase = phaseDegrees;
  return probe;
}

// Reference Hanning window over n samples with zeros at both ends. It divides by n − 1, so it is
// only called here with n = 66.
double hanning(std::size_t i, std::size_t n) {
  return 0.5 * (1.0 - std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(n - 1)));
}

TEST(TransmitPulse, TwoCyclesWithoutDelayAreSinesAtTheCentreFrequency) {
  Probe probe = makePulseProbe(0.0f, 30.0f);
  testing::internal::CaptureStdout();
  ASSERT_EQ(synthesizeTransmitPulse(probe, "Rectangular"), kSuccess);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kRectangularMessage);
  // trunc(2 / 3 MHz · 100 MHz + 1) = trunc(67.67)
  ASSERT_EQ(probe.transmitSignalLength, 67);
  ASSERT_EQ(probe.transmitSignal.size(), 67u);
  ASSERT_EQ(probe.transmitSignalHarmonic.size(), 67u);
  ASSERT_EQ(probe.transmitEnvelope.size(), 67u);
  EXPECT_NEAR(probe.transmitSignal[0], 0.5, 1e-6); // sin(30°)
  for (std::size_t j = 0; j < 67; ++j) {
    const double phase = 2.0 * kPi * kF0 * static_cast<double>(j) / kFs + kPi / 6.0;
    EXPECT_NEAR(probe.transmitSignal[j], std::sin(phase), 2e-6) << j;
    // The harmonic doubles the whole phase, including the 30° offset, and gets a looser tolerance
    // because its error grows with the doubled argument.
    EXPECT_NEAR(probe.transmitSignalHarmonic[j], std::sin(2.0 * phase), 4e-6) << j;
  }
  // A rectangular envelope never falls below one half: the whole signal counts.
  EXPECT_NEAR(probe.pulseLength, 67.0 / kFs * kSoundSpeed, 1e-9);
}

TEST(TransmitPulse, DelayedPhaseSilencesTheSamplesBeforeTheDelay) {
  Probe probe = makePulseProbe(45.0f, 0.0f);
  ASSERT_EQ(synthesizeTransmitPulse(probe, "Hanning"), kSuccess);
  // d = 1/8 period = 41.67 ns; trunc(70.83 + 1) = 71, samples 5 … 70 active.
  ASSERT_EQ(probe.transmitSignalLength, 71);
  ASSERT_EQ(probe.transmitEnvelope.size(), 66u);
  // A 45° delay is 1/8 of a 333 ns period, about 4.17 samples. This adds to the 2 cycles and
  // lengthens the signal from 67 to 71 samples.
  const double delay = 1.0 / (8.0 * kF0);
  for (std::size_t j = 0; j < 71; ++j) {
    if (j < 5) {
      EXPECT_EQ(probe.transmitSignal[j], 0.0f) << j;
      EXPECT_EQ(probe.transmitSignalHarmonic[j], 0.0f) << j;
      continue;
    }
    // The phase is counted from the delay, so the first active sample (j = 5) starts 8.3 ns in, at
    // 0.025 cycles rather than at zero.
    const double phase = 2.0 * kPi * kF0 * (static_cast<double>(j) / kFs - delay);
    // The envelope covers only the 66 active samples, so it is zero at j = 5 and j = 70.
    const double envelope = hanning(j - 5, 66);
    EXPECT_NEAR(probe.transmitSignal[j], std::sin(phase) * envelope, 2e-6) << j;
    EXPECT_NEAR(probe.transmitSignalHarmonic[j], std::sin(2.0 * phase) * envelope, 4e-6) << j;
  }
}

TEST(TransmitPulse, UnusablePulseSettingsAreRefusedAndLeaveThePulse) {
  Probe probe = makePulseProbe(0.0f, 0.0f);
  ASSERT_EQ(synthesizeTransmitPulse(probe, "Hanning"), kSuccess);
  const std::vector<float> previous = probe.transmitSignal;
  // Refused inputs: a zero central frequency, a negative sampling frequency and a NaN sampling
  // frequency.
  const float frequencies[][2] = {{0.0f, 100e6f}, {3e6f, -1.0f}, {3e6f, NAN}};
  for (const auto& f : frequencies) {
    // Each case works on a copy so that every refusal is compared with the same working pulse.
    Probe changed = probe;
    changed.centralFrequency = f[0];
    changed.samplingFrequency = f[1];
    testing::internal::CaptureStdout();
    EXPECT_EQ(synthesizeTransmitPulse(changed, "Hanning"), kInvalidSettings);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Transmitted pulse not built"),
              std::string::npos);
    EXPECT_EQ(changed.transmitSignal, previous);
  }
  Probe endless = probe;
  // 10^9 cycles at 3 MHz sampled at 100 MHz would be about 3.3·10^10 samples, beyond the int32
  // length.
  endless.nbCycles = 1e9f;
  testing::internal::CaptureStdout();
  EXPECT_EQ(synthesizeTransmitPulse(endless, "Hanning"), kInvalidSettings);
  // Output is drained without being checked for this case.
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(endless.transmitSignal, previous);
}

struct EnvelopeCase {
  std::string name;
  std::vector<float> values;
};

// The Gaussian edge value is g0 = exp(−3.125) ≈ 0.0439 and exp(−1.25²/2) ≈ 0.4578. Rescaling gives
// (0.4578 − 0.0439)/(1 − 0.0439) ≈ 0.43291.
TEST(EnvelopeWindow, NamedWindowsOfFiveSamples) {
  const EnvelopeCase cases[] = {
      {"Hanning", {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
      {"Hamming", {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}},
      // exp(-u²/2) at u = ±2.5, ±1.25, 0, lowered by its edge value and rescaled.
      {"Gaussian", {0.0f, 0.43291f, 1.0f, 0.43291f, 0.0f}},
  };
  for (const EnvelopeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe;
    testing::internal::CaptureStdout();
    envelopeWindowByName(probe, 5, c.name);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(probe.transmitEnvelope.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
      EXPECT_NEAR(probe.transmitEnvelope[i], c.values[i], 1e-5) << i;
    }
  }
}

TEST(EnvelopeWindow, SingleSampleAndUnknownNames) {
  // One sample gives {1} for every known name, so no window divides by n − 1 = 0.
  for (const std::string name : {"Hanning", "Hamming", "Gaussian"}) {
    Probe probe;
    envelopeWindowByName(probe, 1, name);
    EXPECT_EQ(probe.transmitEnvelope, std::vector<float>{1.0f}) << name;
  }
  Probe probe;
  testing::internal::CaptureStdout();
  // Names are case-sensitive: "gaussian" prints the fallback message and gives a uniform envelope.
  envelopeWindowByName(probe, 3, "gaussian");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), kRectangularMessage);
  EXPECT_EQ(probe.transmitEnvelope, (std::vector<float>{1.0f, 1.0f, 1.0f}));
  // A zero length leaves an empty envelope rather than failing.
  envelopeWindowByName(probe, 0, "Hanning");
  EXPECT_TRUE(probe.transmitEnvelope.empty());
}

TEST(PulseLength, HalfMaximumWidthOfTheEnvelope) {
  // Half-maximum widths, in samples, of envelopes spanning M - 1 sample periods:
  // Hanning: half the span; Gaussian (normalised as above): 2u·(M - 1)/5 with
  // exp(-u²/2) = (1 + g0)/2, g0 = exp(-3.125).
  const double span = 66.0;
  const double g0 = std::exp(-3.125);
  // u = sqrt(−2·ln((1 + 0.0439)/2)) ≈ 1.140, so the Gaussian width is 2·1.140·66/5 ≈ 30.1 samples.
  const double u = std::sqrt(-2.0 * std::log(0.5 * (1.0 + g0)));
  const struct {
    std::string name;
    double widthSamples;
  } cases[] = {{"Hanning", span / 2.0}, {"Gaussian", 2.0 * u * span / 5.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe = makePulseProbe(0.0f, 0.0f);
    ASSERT_EQ(synthesizeTransmitPulse(probe, c.name), kSuccess);
    ASSERT_EQ(probe.transmitEnvelope.size(), 67u);
    // The crossings are found on the sample grid: within one sample period.
    EXPECT_NEAR(probe.pulseLength, c.widthSamples / kFs * kSoundSpeed, kSoundSpeed / kFs);
  }
}

TEST(TransmitSignalFile, FileSamplesStartOneSampleAfterTheDelay) {
  test::TempDir dir;
  const std::string path = dir.file("signal.bin");
  const std::vector<float> fundamental = {0.25f, -0.5f, 0.75f, -1.0f};
  const std::vector<float> harmonic = {0.1f, 0.2f, 0.3f, 0.4f};
  std::vector<float> both = fundamental;
  both.insert(both.end(), harmonic.begin(), harmonic.end());
  // The count 4 is followed by 8 floats: four fundamental samples, then four harmonic samples.
  test::writeCountedFloats(path, 4, both);

  // Delayed phase 0 starts at sample 1; 45° (41.7 ns at 100 MHz) at sample 5.
  const struct {
    float delayedPhase;
    std::size_t start;
  } cases[] = {{0.0f, 1}, {45.0f, 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.delayedPhase);
    Probe probe = makePulseProbe(c.delayedPhase, 0.0f);
    ASSERT_EQ(loadTransmitSignalFile(probe, path, "Hanning"), kSuccess);
    ASSERT_EQ(probe.transmitSignalLength, static_cast<std::int32_t>(c.start + 4));
    ASSERT_EQ(probe.transmitSignal.size(), c.start + 4);
    // The envelope spans only the file samples, not the silent lead-in.
    EXPECT_EQ(probe.transmitEnvelope.size(), 4u);
    for (std::size_t i = 0; i < c.start; ++i) {
      EXPECT_EQ(probe.transmitSignal[i], 0.0f);
      EXPECT_EQ(probe.transmitSignalHarmonic[i], 0.0f);
    }
    for (std::size_t i = 0; i < 4; ++i) {
      // File samples are copied bit for bit, so exact equality holds.
      EXPECT_EQ(probe.transmitSignal[c.start + i], fundamental[i]);
      EXPECT_EQ(probe.transmitSignalHarmonic[c.start + i], harmonic[i]);
    }
  }
}

TEST(TransmitSignalFile, UnreadableFilesLeaveTheSynthesizedPulse) {
  test::TempDir dir;
  const std::string truncated = dir.file("truncated.bin");
  const std::string negative = dir.file("negative.bin");
  // Count 4 needs 8 floats but only 7 follow.
  test::writeCountedFloats(truncated, 4, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f});
  // A negative count is refused and quoted in the message, while a missing file fails silently.
  test::writeCountedFloats(negative, -3, {1.0f, 2.0f});

  Probe probe = makePulseProbe(0.0f, 0.0f);
  ASSERT_EQ(synthesizeTransmitPulse(probe, "Hanning"), kSuccess);
  const Probe previous = probe;
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir.file("missing.bin"), ""},
      {truncated, "The transmitted signal file " + truncated + " is truncated\n"},
      {negative, "The transmitted signal file " + negative + " announces -3 samples\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    testing::internal::CaptureStdout();
    // All four pulse fields are compared, so a failed read must not touch any of them.
    EXPECT_EQ(loadTransmitSignalFile(probe, c.path, "Hanning"), kOpenFileError);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message);
    EXPECT_EQ(probe.transmitSignal, previous.transmitSignal);
    EXPECT_EQ(probe.transmitSignalHarmonic, previous.transmitSignalHarmonic);
    EXPECT_EQ(probe.transmitEnvelope, previous.transmitEnvelope);
    EXPECT_EQ(probe.transmitSignalLength, previous.transmitSignalLength);
  }
}

TEST(ApodizationAndPulseSetup, BuildsBothApodizationsAndThePulseFromTheSettingsNames) {
  Probe probe = makePulseProbe(0.0f, 0.0f);
  probe.nbActiveElements = 5;
  probe.nbElements = 5;
  probe.apodizationTxName = "Hamming";
  probe.apodizationRxName = "Hanning";
  probe.transmitWindowName = "Gaussian";
  // The true argument keeps one channel per element, so nbRfChannels equals the 5 elements.
  ASSERT_EQ(setupApodizationAndPulse(probe, true), kSuccess);
  EXPECT_EQ(probe.nbRfChannels, 5);
  EXPECT_NEAR(probe.apodizationTx[0], 0.08f, 1e-6);
  EXPECT_NEAR(probe.apodizationRx[0], 0.0f, 1e-6);
  EXPECT_EQ(probe.transmitSignalLength, 67);
  // Index 33 is the middle of 67 samples, where the Gaussian envelope reaches its maximum of 1.
  EXPECT_NEAR(probe.transmitEnvelope[33], 1.0f, 1e-6);
}

} // namespace
} // namespace echo
