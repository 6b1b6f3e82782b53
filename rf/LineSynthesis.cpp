/*
 * Synthesizes the RF traces of one scan line. synthesizeRfLine first checks the records and
 * resolves the thread count, then runs the checked synthesis and turns an allocation failure into
 * kOutOfMemory. The checked synthesis zeroes the output, builds the line's depth table from its
 * steering angle, rotates the scatterers of a sectorial line into that line's frame and selects
 * them. It then fills the channel buffer either by delay-and-sum from the stored field or by
 * integrating the scatterers on a worker pool, and beamforms the result into the output traces.
 * The rotation and selection change the scatterer records in place.
 */
#include "rf/LineSynthesis.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <new>

#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/ThreadCount.h"
#include "config/WorkerPool.h"
#include "medium/Scatterers.h"
#include "probe/ScanGeometry.h"
#include "propagation/PressureField.h"
#include "rf/Beamforming.h"
#include "rf/DelayAndSum.h"
#include "rf/ScattererIntegration.h"
#include "rf/ScattererSelection.h"

namespace echo {

namespace {

// A negative count becomes 0, so it compares as an empty array instead of wrapping to a huge
// unsigned size.
std::size_t sizeOf(std::int32_t count) { return static_cast<std::size_t>(std::max(count, 0)); }

// Every refusal except a line outside the scan goes through here and returns kInvalidSettings.
ErrorCode refuse(const char* reason) {
  std::printf("Cannot synthesize the RF line: %s\n", reason);
  return kInvalidSettings;
}

// The records must hold every array entry the line will touch; the channel
// and output buffers are sized by the caller from the same counts.
ErrorCode checkLineInputs(const LineSynthesis& input, const float* channelBuffer,
                          const float* output, const float* receiveWeights, std::int32_t line) {
  const Probe& probe = input.probe;
  const Space& space = input.space;
  const Scatterers& scatterers = input.scatterers;
  if (line < 0 || sizeOf(line) >= probe.linePositions.size()) {
    std::printf("RF line %d is outside the %zu lines of the scan\n", line + 1,
                probe.linePositions.size());
    return kLineOutOfRange;
  }
  if (channelBuffer == nullptr || output == nullptr || receiveWeights == nullptr) {
    return refuse("missing channel, output or receive weight array");
  }
  // Plane-wave beamforming interpolates between samples and needs at least 2 per trace.
  if (space.nbSamples < 2) {
    return refuse("an RF trace needs at least 2 samples");
  }
  if (probe.nbElements < 1 || probe.elementPositions.size() < sizeOf(probe.nbElements)) {
    return refuse("element positions missing");
  }
  if (space.nbX < 1 || space.xAxis.size() < sizeOf(space.nbX)) {
    return refuse("lateral axis of the grid missing");
  }
  // The per-line angle and abscissa are read by index line when the scatterers are rotated.
  if (probe.sectorialScan && (probe.sectorialLineAngle.size() <= sizeOf(line) ||
                              probe.sectorialLineX.size() <= sizeOf(line))) {
    return refuse("sectorial line geometry missing");
  }
  // With a single stored trace the line is dynamically focused, so no element count matters.
  // Otherwise, with 64 elements, pre-beamformed storage needs at least 64 traces, and plane-wave
  // storage needs room for nbActiveElements, which must lie in 0..64.
  if (probe.nbRfChannels != 1) {
    const bool tracesFit = input.options.savePrebeamformed
                               ? probe.nbRfChannels >= probe.nbElements
                               : probe.nbActiveElements >= 0 &&
                                     probe.nbActiveElements <= probe.nbElements &&
                                     probe.nbRfChannels >= probe.nbActiveElements;
    if (!tracesFit) {
      return refuse("fewer output traces than element traces to store");
    }
  }
  const std::size_t count = sizeOf(scatterers.count);
  if (scatterers.count < 0 || scatterers.x.size() < count || scatterers.y.size() < count ||
      scatterers.z.size() < count || scatterers.amplitude.size() < count) {
    return refuse("scatterer arrays shorter than their count");
  }
  // Only the integration path convolves with the pulses and divides by the element width when it
  // cuts elevation slices.
  if (!input.options.reconstructionDas) {
    const std::size_t pulse = sizeOf(probe.transmitSignalLength);
    if (probe.transmitSignal.size() < pulse || probe.transmitSignalHarmonic.size() < pulse) {
      return refuse("transmitted signal shorter than its length");
    }
    if (!(probe.elementWidth > 0.0f)) {
      return refuse("the element width must be positive");
    }
  }
  return kSuccess;
}

ErrorCode synthesizeCheckedLine(const LineSynthesis& input, float* channelBuffer, float* output,
                                const float* receiveWeights, std::int32_t line,
                                std::int32_t nbThreads) {
  const Probe& probe = input.probe;
  // Its allocation may throw std::bad_alloc, which synthesizeRfLine catches.
  BeamformingScratch scratch(input.space.nbSamples);
  // Beamforming adds into the output, so it must start at zero.
  std::fill_n(output, sizeOf(probe.nbRfChannels) * sizeOf(input.space.nbSamples), 0.0f);

  const float theta = lineSteeringAngle(probe, line);
  // Filled before formOutputTraces, because plane-wave beamforming reads the depth table from
  // scratch.depth.
  fillDepthTable(scratch.depth, probe, input.space, theta);
  if (probe.sectorialScan) {
    // Into the frame of this line of the curved array, which then reads like
    // the centre line of a linear array.
    const auto i = static_cast<std::size_t>(line);
    input.scatterers.rotate(-probe.sectorialLineAngle[i], probe.sectorialLineX[i],
                            probe.sectorialRadius);
  }
  // Resetting before selecting keeps the selection of a previous line from carrying over.
  input.scatterers.resetSelection();
  selectScatterers(input, line, theta);

  ErrorCode result = kSuccess;
  if (input.options.reconstructionDas) {
    result = synthesizeDelayAndSum(input, line, channelBuffer);
  } else {
    WorkerPool pool(nbThreads);
    result = integrateScatterers(input, line, channelBuffer, pool);
  }
  // On failure no beamforming runs, and the output keeps the zeros written above.
  if (result != kSuccess) {
    return result;
  }
  formOutputTraces(probe, input.space, input.options.savePrebeamformed, output, channelBuffer,
                   receiveWeights, theta, scratch);
  return kSuccess;
}

} // namespace

ErrorCode synthesizeRfLine(const LineSynthesis& input, float* channelBuffer, float* output,
                           const float* receiveWeights, std::int32_t line) {
  ErrorCode result = checkLineInputs(input, channelBuffer, output, receiveWeights, line);
  std::int32_t nbThreads = 1;
  if (result == kSuccess) {
    result = resolveThreadCount(input.options.nbThreads, nbThreads);
  }
  if (result != kSuccess) {
    return result;
  }
  try {
    result = synthesizeCheckedLine(input, channelBuffer, output, receiveWeights, line, nbThreads);
  } catch (const std::bad_alloc&) {
    result = kOutOfMemory;
  }
  // The memory message covers both a caught exception and an out-of-memory code returned by the
  // synthesis.
  if (result == kOutOfMemory) {
    std::printf("Not enough memory for the RF synthesis buffers of line %d\n", line + 1);
  }
  return result;
}

} // namespace echo
