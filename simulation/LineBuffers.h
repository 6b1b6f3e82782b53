#pragma once

#include <cstdint>
#include <vector>

#include "config/ErrorCode.h"
#include "simulation/SimulationContext.h"

namespace echo {

// The working buffers of an RF line computation, allocated once per
// computation: the per-element channel traces and the RF data that the .nlrf
// writers store.
struct LineBuffers {
  std::vector<float> channels; // nbElements x nbSamples, contents unset
  std::vector<float> rfData;   // nbRfChannels x nbSamples, zeroed

  // 100 when memory is exhausted.
  ErrorCode allocate(std::int32_t nbSamples, std::int32_t nbElements, std::int32_t nbRfChannels);
};

// RF synthesis of line `line` of the context's field and scatterers into the buffers.
ErrorCode synthesizeLine(const SimulationContext& context, LineBuffers& buffers, std::int32_t line);

} // namespace echo
