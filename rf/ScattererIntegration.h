#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct LineSynthesis;
class WorkerPool;

// Power-law attenuation of the receive path, in neper per metre.
struct ReceiveAttenuation {
  float fundamental = 0; // at the centre frequency f0
  float harmonic = 0;    // at 2 f0
};

ReceiveAttenuation receiveAttenuation(const Probe& probe);

// Integration step of the spatial-impulse-response method for line `line`:
// accumulates each selected scatterer's echo, weighted by the transmitted peak
// pressures at its grid cell, into per-element impulse responses, then
// convolves them with the transmitted pulses into the channel buffer
// (nbElements x nbSamples). The elements are shared among the threads of
// `pool`; the traces do not depend on their number. On a terminal, standard
// error shows the scatterers done. kOutOfMemory when the impulse responses
// cannot be allocated.
ErrorCode integrateScatterers(const LineSynthesis& input, std::int32_t line, float* channelBuffer,
                              WorkerPool& pool);

} // namespace echo
