#include "probe/TransmitPulse.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "config/Probe.h"
#include "io/BinaryFileReader.h"
#include "probe/Apodization.h"
#include "probe/FloatConstants.h"

namespace echo {

namespace {

// Longest transmitted signal accepted (about 0.17 s at 100 MHz): anything longer
// comes from a settings value no ultrasound pulse can have.
constexpr double kMaxSignalSamples = 1 << 24;

bool hasValidFrequencies(const Probe& probe) {
  const bool valid = std::isfinite(probe.centralFrequency) && probe.centralFrequency > 0.0f &&
                     std::isfinite(probe.samplingFrequency) && probe.samplingFrequency > 0.0f;
  if (!valid) {
    std::printf("Transmitted pulse not built: centre frequency %g MHz and sampling frequency %g "
                "MHz must be positive\n",
                static_cast<double>(probe.centralFrequency) * 1.0e-6,
                static_cast<double>(probe.samplingFrequency) * 1.0e-6);
  }
  return valid;
}

// Start delay of the active pulse: the delayed phase as a fraction of one period.
float transmitDelay(const Probe& probe) {
  return probe.delayedTransmittedPhase / 360.0f / probe.centralFrequency;
}

float sampleTime(std::int32_t sample, float samplingFrequency) {
  return static_cast<float>(sample) / samplingFrequency;
}

void printInvalidLength(const Probe& probe, double samples) {
  std::printf("Transmitted pulse not built: %g cycles with a delayed phase of %g degrees give "
              "%g samples\n",
              static_cast<double>(probe.nbCycles),
              static_cast<double>(probe.delayedTransmittedPhase), samples);
}

ErrorCode reportTruncatedSignal(const std::string& path) {
  std::printf("The transmitted signal file %s is truncated\n", path.c_str());
  return kOpenFileError;
}

} // namespace

ErrorCode setupApodizationAndPulse(Probe& probe, bool keepPerElement) {
  ErrorCode status = apodizationByName(probe, false, probe.apodizationTxName, keepPerElement);
  if (status == kSuccess) {
    status = apodizationByName(probe, true, probe.apodizationRxName, keepPerElement);
  }
  if (status == kSuccess) {
    status = synthesizeTransmitPulse(probe, probe.transmitWindowName);
  }
  return status;
}

ErrorCode synthesizeTransmitPulse(Probe& probe, const std::string& windowName) {
  if (!hasValidFrequencies(probe)) {
    return kInvalidSettings;
  }
  const float f0 = probe.centralFrequency;
  const float fs = probe.samplingFrequency;
  const float delay = transmitDelay(probe);
  // The product is formed in 32 bits; the rounding term and the truncation in 64.
  const double lengthValue = static_cast<double>((probe.nbCycles / f0 + delay) * fs) + 1.0;
  if (!(lengthValue >= 1.0 && lengthValue < kMaxSignalSamples)) {
    printInvalidLength(probe, lengthValue);
    return kInvalidSettings;
  }
  const auto length = static_cast<std::int32_t>(lengthValue);
  // The samples before the delay are silent; the active ones are the last M.
  std::int32_t firstActive = 0;
  while (firstActive < length && sampleTime(firstActive, fs) < delay) {
    ++firstActive;
  }

  probe.transmitSignal.assign(static_cast<std::size_t>(length), 0.0f);
  probe.transmitSignalHarmonic.assign(static_cast<std::size_t>(length), 0.0f);
  envelopeWindowByName(probe, length - firstActive, windowName);
  const float startPhase = probe.transmittedPhase / 180.0f * kPiFloat;
  for (std::int32_t j = firstActive; j < length; ++j) {
    const float phase = kTwoPiFloat * f0 * (sampleTime(j, fs) - delay) + startPhase;
    const auto envelope =
        static_cast<double>(probe.transmitEnvelope[static_cast<std::size_t>(j - firstActive)]);
    // The harmonic companion: twice the frequency and twice the phase under the same envelope.
    probe.transmitSignal[static_cast<std::size_t>(j)] =
        static_cast<float>(std::sin(static_cast<double>(phase)) * envelope);
    probe.transmitSignalHarmonic[static_cast<std::size_t>(j)] =
        static_cast<float>(std::sin(static_cast<double>(2.0f * phase)) * envelope);
  }
  probe.transmitSignalLength = length;
  computePulseLength(probe);
  return kSuccess;
}

ErrorCode loadTransmitSignalFile(Probe& probe, const std::string& path,
                                 const std::string& windowName) {
  BinaryFileReader reader(path);
  if (!reader.isOpen()) {
    // The callers report the file that could not be opened.
    return kOpenFileError;
  }
  std::int32_t count = 0;
  if (!reader.readInt32(count)) {
    return reportTruncatedSignal(path);
  }
  if (count < 0) {
    std::printf("The transmitted signal file %s announces %d samples\n", path.c_str(), count);
    return kOpenFileError;
  }
  // Both signals must be there before either is allocated.
  const auto samples = static_cast<std::size_t>(count);
  std::vector<float> fundamental;
  std::vector<float> harmonic;
  if (!reader.holdsFloats(2 * std::uint64_t{samples}) || !reader.readFloats(samples, fundamental) ||
      !reader.readFloats(samples, harmonic)) {
    return reportTruncatedSignal(path);
  }
  if (!hasValidFrequencies(probe)) {
    return kInvalidSettings;
  }
  const float fs = probe.samplingFrequency;
  const float delay = transmitDelay(probe);
  // The file samples start one sample after the delay, so that sample 0 is silent.
  const double startValue = static_cast<double>(fs * delay) + 1.0;
  if (!(startValue >= 0.0 && startValue + count < kMaxSignalSamples)) {
    printInvalidLength(probe, startValue + count);
    return kInvalidSettings;
  }
  const auto start = static_cast<std::int32_t>(startValue);
  const std::int32_t length = start + count;

  probe.transmitSignal.assign(static_cast<std::size_t>(length), 0.0f);
  probe.transmitSignalHarmonic.assign(static_cast<std::size_t>(length), 0.0f);
  // The envelope of a file signal only measures the pulse length.
  envelopeWindowByName(probe, count, windowName);
  for (std::int32_t i = start; i < length; ++i) {
    if (sampleTime(i, fs) >= delay) {
      const auto fileSample = static_cast<std::size_t>(i - start);
      probe.transmitSignal[static_cast<std::size_t>(i)] = fundamental[fileSample];
      probe.transmitSignalHarmonic[static_cast<std::size_t>(i)] = harmonic[fileSample];
    }
  }
  probe.transmitSignalLength = length;
  computePulseLength(probe);
  return kSuccess;
}

} // namespace echo
