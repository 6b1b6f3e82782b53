#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
struct Probe;
struct Space;
struct Scatterers;
struct SimulationOptions;
struct PressureField;

// What the RF synthesis of one line reads (and, for the scatterers, writes).
struct LineSynthesis {
  Probe& probe;
  const Space& space;
  Scatterers& scatterers;
  const SimulationOptions& options;
  const PressureField& field;
  const MessageLog& log;
};

// Builds the RF traces of line `line` (0-based) from the scatterers and the
// transmitted field. channelBuffer holds nbElements x nbSamples floats,
// output nbRfChannels x nbSamples floats. Records that do not hold what the
// line needs are refused with a printed message: kLineOutOfRange for a line
// outside the scan, kInvalidSettings otherwise; kMissingFullField for a
// delay-and-sum line without a stored 3D+t field; kOutOfMemory when the line's
// buffers cannot be allocated.
ErrorCode synthesizeRfLine(const LineSynthesis& input, float* channelBuffer, float* output,
                           const float* receiveWeights, std::int32_t line);

} // namespace echo
