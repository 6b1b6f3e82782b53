#include <cmath>
#include <cstdio>

#include "config/Probe.h"
#include "probe/TransmitPulse.h"
#include "probe/WindowFunctions.h"

namespace echo {

namespace {

// Gaussian bell over ±2.5 standard deviations across the n samples of the window.
double gaussianBell(std::int32_t i, std::int32_t n) {
  const float u = (static_cast<float>(i) * 2.0f / static_cast<float>(n - 1) - 1.0f) * 2.5f;
  return std::exp(-0.5 * static_cast<double>(u) * static_cast<double>(u));
}

} // namespace

void envelopeWindowByName(Probe& probe, std::int32_t nbSamples, const std::string& name) {
  const std::int32_t count = nbSamples > 0 ? nbSamples : 0;
  std::vector<float>& envelope = probe.transmitEnvelope;
  envelope.assign(static_cast<std::size_t>(count), 1.0f);
  if (name != "Hanning" && name != "Hamming" && name != "Gaussian") {
    std::fputs("Un-referenced apodization function\nSet rectangular apodization\n", stdout);
    return;
  }
  // A one-sample pulse has no shape: every named window gives it full amplitude.
  if (count < 2) {
    return;
  }
  if (name == "Hanning") {
    for (std::int32_t i = 0; i < count; ++i) {
      envelope[static_cast<std::size_t>(i)] = hanningWindow(i, count);
    }
  } else if (name == "Hamming") {
    for (std::int32_t i = 0; i < count; ++i) {
      envelope[static_cast<std::size_t>(i)] = hammingWindow(i, count);
    }
  } else {
    // The Gaussian bell is lowered by its edge value and rescaled so that the
    // pulse starts and ends at 0 and peaks at 1.
    const double edge = gaussianBell(0, count);
    for (std::int32_t i = 0; i < count; ++i) {
      envelope[static_cast<std::size_t>(i)] =
          static_cast<float>((gaussianBell(i, count) - edge) / (1.0 - edge));
    }
  }
}

void computePulseLength(Probe& probe) {
  // The last rising and the last falling crossing of one half bound the pulse;
  // an envelope that never falls below one half spans the whole signal.
  const std::vector<float>& w = probe.transmitEnvelope;
  std::int32_t fallingEdge = probe.transmitSignalLength;
  std::int32_t risingEdge = 0;
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    if (w[i] < 0.5f && w[i + 1] >= 0.5f) {
      risingEdge = static_cast<std::int32_t>(i);
    } else if (w[i] > 0.5f && w[i + 1] <= 0.5f) {
      fallingEdge = static_cast<std::int32_t>(i);
    }
  }
  probe.pulseLength =
      static_cast<float>(fallingEdge - risingEdge) / probe.samplingFrequency * probe.soundSpeed;
}

} // namespace echo
