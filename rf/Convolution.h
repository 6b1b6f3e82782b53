#pragma once

#include <cstdint>

namespace echo {

struct LineSynthesis;
class WorkerPool;

// Causal convolution added into a trace of nbSamples values:
// y[m] += sum over q of s[q] * h[m - q], for q = 0 .. min(m, kernelLength - 1)
// and m = 0 .. max(kernelLength, end) - 1. Samples from max(kernelLength, end)
// on, and every sample at or beyond nbSamples, are left untouched. The terms
// of each y[m] are added in ascending q.
void convolveCausal(const float* h, const float* s, std::int32_t kernelLength, float* y,
                    std::int32_t end, std::int32_t nbSamples);

// Convolution step: the fundamental and harmonic impulse-response rows of each
// element (2 x nbSamples values per element) convolved with the transmitted
// pulse and its harmonic companion, both added into the element's trace; the
// elements shared among the threads of `pool`. Skipped, message included, when
// no scatterer is selected.
void convolveWithTransmitPulses(const LineSynthesis& input, const float* impulseResponses,
                                float* channelBuffer, WorkerPool& pool);

} // namespace echo
