/*
 * Allocates the per-line working buffers and bundles the context's components into a LineSynthesis
 * for synthesizeRfLine, which writes the channel traces and RF data.
 */
#include "simulation/LineBuffers.h"

#include <new>

#include "config/Probe.h"
#include "rf/LineSynthesis.h"

namespace echo {

ErrorCode LineBuffers::allocate(std::int32_t nbSamples, std::int32_t nbElements,
                                std::int32_t nbRfChannels) {
  try {
    // Sizes are multiplied in size_t, so 4000 samples by 128 elements gives 512000 floats without
    // 32-bit overflow.
    channels.resize(static_cast<std::size_t>(nbSamples) * static_cast<std::size_t>(nbElements));
    rfData.assign(static_cast<std::size_t>(nbRfChannels) * static_cast<std::size_t>(nbSamples),
                  0.0f);
  } catch (const std::bad_alloc&) {
    // After a failed allocation both vectors are emptied, so no half-sized pair is left behind.
    channels = {};
    rfData = {};
    return kOutOfMemory;
  }
  return kSuccess;
}

ErrorCode synthesizeLine(const SimulationContext& context, LineBuffers& buffers,
                         std::int32_t line) {
  const LineSynthesis input{context.probe(),   context.space(),         context.scatterers(),
                            context.options(), context.pressureField(), context.log()};
  // The receive apodization comes straight from the probe's stored data.
  return synthesizeRfLine(input, buffers.channels.data(), buffers.rfData.data(),
                          context.probe().apodizationRx.data(), line);
}

} // namespace echo
