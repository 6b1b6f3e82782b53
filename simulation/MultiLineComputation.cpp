#include <cstdio>

#include "config/MessageLog.h"
#include "config/OptionHandlers.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "medium/NonlinearParameter.h"
#include "probe/ScanGeometry.h"
#include "propagation/ComputeField.h"
#include "propagation/PressureField.h"
#include "propagation/SpectralWorkspace.h"
#include "simulation/LineBuffers.h"
#include "simulation/SimulationContext.h"

namespace echo {
namespace {

// Logs the current transmit focus in millimetres at level 2; it is called after focusOnDirection
// so it shows that direction's focus.
void sayFocus(const MessageLog& log, const Probe& probe) {
  log.sayf(2, "Focal point at %.2f, %.2f, %.2f mm\n", probe.transmitFocusX * 1000.0f,
           probe.transmitFocusY * 1000.0f, probe.transmitFocusZ * 1000.0f);
}

} // namespace

ErrorCode SimulationContext::computeRfLines(std::int32_t start) {
  Probe& probe = *probe_;
  Space& space = *space_;
  SimulationOptions& options = *options_;
  NonlinearParameter& beta = *nonlinearParameter_;
  PressureField& field = *pressureField_;
  MessageLog& log = *log_;
  // centre is the middle line, e.g. 128 lines give 64; it picks the direction and the index of the
  // one-way field.
  const std::int32_t centre = probe.nbLines / 2;
  SpectralWorkspace workspace; // freed on every return

  if (options.doOneWayField) {
    log.setLevel(2);
    log.say(1, "\n\n\n\nCOMPUTE OF THE ONE WAY FIELD\n\n");
    // Only a phased array with a focal point for the centre is refocused; otherwise the focus from
    // the settings is kept.
    if (probe.phasedArrayScan && centre < static_cast<std::int32_t>(probe.focalPoints.size())) {
      focusOnDirection(probe, centre);
    }
    log.sayf(2, "Focal position: (%.1f, %1f, %1f)\n", probe.transmitFocusX * 1000.0f,
             probe.transmitFocusY * 1000.0f, probe.transmitFocusZ * 1000.0f);
    return computeField(probe, space, options, field, beta, log, workspace, centre);
  }

  if (probe.phasedArrayScan) {
    probe.linePositions.assign(static_cast<std::size_t>(probe.nbLines), 0.0f);
  }
  LineBuffers buffers;
  // Here the buffers hold one trace per element, nbElements rather than the active aperture used
  // by the single-line path.
  ErrorCode result = buffers.allocate(space.nbSamples, probe.nbElements, probe.nbRfChannels);
  if (result != kSuccess) {
    return result;
  }
  field.setLog(log);
  const bool homogeneous = beta.isHomogeneous();
  // Without propagation, a homogeneous medium reads its one stored field before the loop, and
  // linear or sectorial scans reuse it for every line.
  if (!options.doNonlinearPropagation && homogeneous) {
    result = field.readFieldFile(field.filePath);
    if (result != kSuccess) {
      return result;
    }
  }

  for (std::int32_t line = start; line < probe.nbLines; ++line) {
    // Names this line's field file before the branch below decides whether to compute, keep or
    // read it.
    buildFileNames(probe, options, beta, field, line);
    log.say(1, "\n\n---------------------------------------------------\n");
    log.sayf(0, "Compute line %d of %d\n", line + 1, probe.nbLines);
    field.setLog(log);

    // hasDirection keeps focusOnDirection from indexing past the focal point list.
    const bool hasDirection = line < static_cast<std::int32_t>(probe.focalPoints.size());
    // Branch order: a phased direction with propagation refocuses and recomputes every line; other
    // propagation recomputes on the first line and on every line of a heterogeneous medium; a
    // homogeneous non-phased scan keeps the held field; anything else reads the named file and
    // refocuses a phased direction afterwards.
    if (probe.phasedArrayScan && options.doNonlinearPropagation && hasDirection) {
      focusOnDirection(probe, line);
      sayFocus(log, probe);
      field.release();
      result = computeField(probe, space, options, field, beta, log, workspace, line);
    } else if (options.doNonlinearPropagation && (!homogeneous || line == start)) {
      field.release();
      result = computeField(probe, space, options, field, beta, log, workspace, line);
    } else if (homogeneous && !probe.phasedArrayScan) {
      // A linear or sectorial scan in a homogeneous medium shares one transmitted field.
      result = kSuccess;
    } else {
      field.release();
      result = field.readFieldFile(field.filePath);
      if (probe.phasedArrayScan && hasDirection) {
        focusOnDirection(probe, line);
        sayFocus(log, probe);
      }
    }
    if (result != kSuccess) {
      return result;
    }

    log.say(1, "Compute RF line\n");
    result = synthesizeLine(*this, buffers, line);
    if (result != kSuccess) {
      return result;
    }
    log.sayf(1, "\n\nTry to save nlrf image in %s\n\n", options.nlrfOutputPath.c_str());
    // Each line is written at its own index into the one image file, so lines from start onward
    // fill that file.
    result = appendNlrfLine(options.nlrfOutputPath, buffers.rfData.data(), probe, space, line);
    if (result != kSuccess) {
      std::printf("Error writing the RF image file %s\n", options.nlrfOutputPath.c_str());
      return result;
    }
    log.say(1, "RF line finished and saved\n");
  }
  return kSuccess;
}

} // namespace echo
