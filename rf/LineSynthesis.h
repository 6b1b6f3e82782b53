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
// output nbRfChannels x nbSamples floats.
ErrorCode synthesizeRfLine(const LineSynthesis& input, float* channelBuffer, float* output,
                           const float* receiveWeights, std::int32_t line);

} // namespace echo
