#include "rf/Convolution.h"

#include <algorithm>
#include <cstddef>
#include <ctime>

#include "config/Clock.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/Space.h"
#include "config/WorkerPool.h"
#include "medium/Scatterers.h"
#include "rf/LineSynthesis.h"

namespace echo {

void convolveCausal(const float* h, const float* s, std::int32_t kernelLength, float* y,
                    std::int32_t end, std::int32_t nbSamples) {
  // The samples below kernelLength take the partial sums of the pulse onset,
  // those from kernelLength to end the full sums; a pulse longer than the
  // trace stops at the trace's end.
  const std::int32_t top = std::min(std::max(kernelLength, end), nbSamples);
  // Kernel tap outside, output sample inside: every y[m] still receives its
  // terms in ascending q, and the inner loop runs over contiguous samples.
  for (std::int32_t q = 0; q < std::min(kernelLength, top); ++q) {
    const float tap = s[q];
    for (std::int32_t m = q; m < top; ++m) {
      y[m] += tap * h[m - q];
    }
  }
}

void convolveWithTransmitPulses(const LineSynthesis& input, const float* impulseResponses,
                                float* channelBuffer, WorkerPool& pool) {
  if (input.scatterers.windowCount == 0) {
    return;
  }
  const Probe& probe = input.probe;
  const auto n = static_cast<std::size_t>(input.space.nbSamples);
  const std::int32_t pulseLength = probe.transmitSignalLength;
  // The last nbT - 1 samples of a trace would only hold the tail of the
  // field's time window, which the impulse responses do not cover.
  const std::int32_t end = input.space.nbSamples - input.space.nbT + 1;

  std::clock_t mark;
  startClock(mark);
  pool.forBlocks(static_cast<std::size_t>(probe.nbElements), 1,
                 [&](std::size_t firstElement, std::size_t lastElement) {
                   for (std::size_t j = firstElement; j < lastElement; ++j) {
                     float* trace = channelBuffer + j * n;
                     const float* fundamentalRow = impulseResponses + 2 * j * n;
                     convolveCausal(fundamentalRow, probe.transmitSignal.data(), pulseLength, trace,
                                    end, input.space.nbSamples);
                     convolveCausal(fundamentalRow + n, probe.transmitSignalHarmonic.data(),
                                    pulseLength, trace, end, input.space.nbSamples);
                   }
                 });
  input.log.sayf(1, "Time elapses for convolution step %.1f ms\n", elapsedMs(mark));
}

} // namespace echo
