/*
 * Drives the grid simulator one RF line at a time. runAll chooses one of three paths: PSF
 * extraction (--pas), the single line named by --i_line, or a loop over every line. computeLine
 * turns each 1-based line number into a 0-based index. It sends the index to the phased-array
 * path, which focuses on that direction first, or straight to computeLineAt. computeLineAt sets up
 * the axes and builds the pulse, names the files, propagates or reads the field, and checks or
 * records that field against the settings. It then synthesizes the RF line and writes it to its
 * own .nlrf file, and any failing step returns its code at once.
 */
#include <cstdio>

#include "config/AxisSetup.h"
#include "config/OptionHandlers.h"
#include "io/NlrfFile.h"
#include "probe/ScanGeometry.h"
#include "probe/TransmitPulse.h"
#include "propagation/ComputeField.h"
#include "propagation/SpectralWorkspace.h"
#include "simulation/GridSimulator.h"
#include "simulation/LineBuffers.h"
#include "simulation/StoredFieldCheck.h"
#include "simulation/StoredFieldRecord.h"

namespace echo {

// When runnable_ is false nothing is computed and the run still counts as a success.
ErrorCode GridSimulator::runAll() {
  if (!runnable_) {
    return kSuccess;
  }
  if (probe_.sectorialScan) {
    // Every sectorial line rotates the set from this copy.
    scatterers_.saveUnrotatedSet();
  }
  if (commandLine_.has("--pas")) {
    return runPsfExtraction(commandLine_.argc(), commandLine_.argv());
  }
  // A positive position from findArgument means --i_line was given; its 1-based value is
  // range-checked before any work, so --i_line 3 computes index 2.
  if (findArgument(commandLine_.argv(), "--i_line", commandLine_.argc()) > 0) {
    currentLine_ = commandLine_.integerValue("--i_line");
    const ErrorCode range = checkedLineNumber(currentLine_);
    return range != kSuccess ? range : computeLine(currentLine_);
  }
  // Every line is computed even after a failure; the run reports the first one.
  ErrorCode firstFailure = kSuccess;
  for (currentLine_ = 1; currentLine_ <= probe_.nbLines; ++currentLine_) {
    const ErrorCode result = computeLine(currentLine_);
    // Only the first non-success result is kept: results ok, A, B give A, and later codes are
    // dropped.
    if (firstFailure == kSuccess) {
      firstFailure = result;
    }
  }
  return firstFailure;
}

ErrorCode GridSimulator::checkedLineNumber(std::int32_t lineNumber) const {
  // The valid range is 1 to nbAngles for a phased array and 1 to nbLines otherwise; outside it the
  // range is printed and kLineOutOfRange is returned instead of computing.
  const std::int32_t last = probe_.phasedArrayScan ? probe_.nbAngles : probe_.nbLines;
  if (lineNumber < 1 || lineNumber > last) {
    std::printf("Line %d is outside the scan: --i_line takes a value from 1 to %d\n", lineNumber,
                last);
    return kLineOutOfRange;
  }
  return kSuccess;
}

// The 1-based number becomes the 0-based index that selects focal points, file names and the RF
// line.
ErrorCode GridSimulator::computeLine(std::int32_t lineNumber) {
  if (probe_.phasedArrayScan) {
    log_.sayf(1, "Angle to compute: %d/%d\n", lineNumber, probe_.nbAngles);
    return computeAngleLine(lineNumber - 1);
  }
  log_.sayf(1, "Line to compute: %d/%d\n", lineNumber, probe_.nbLines);
  return computeLineAt(lineNumber - 1);
}

ErrorCode GridSimulator::computeAngleLine(std::int32_t direction) {
  // An index outside the focal point list goes through checkedLineNumber as a 1-based number, so
  // its message names the line the user asked for.
  if (direction < 0 || static_cast<std::size_t>(direction) >= probe_.focalPoints.size()) {
    return checkedLineNumber(direction + 1);
  }
  // The whole focal point of the direction, so that this driver and the
  // multi-line computation focus on the same arc.
  focusOnDirection(probe_, direction);
  log_.say(1, "Start simulation\n");
  pressureField_.setLog(log_);
  const ErrorCode result = computeLineAt(direction);
  if (result != kSuccess) {
    return result;
  }
  log_.say(1, "End of free the memory\n");
  return kSuccess;
}

ErrorCode GridSimulator::computeLineAt(std::int32_t index) {
  SpectralWorkspace workspace;
  setupAxes(space_, probe_);
  // For a phased array the line positions become nbAngles zeros, so every direction is placed at
  // 0.
  if (probe_.phasedArrayScan) {
    probe_.linePositions.assign(static_cast<std::size_t>(probe_.nbAngles), 0.0f);
  }
  // A transmit signal read from a file is used as loaded and is not synthesized again.
  if (!transmitSignalFromFile_) {
    // A pulse that cannot be built would give an all-zero line; its reason is printed.
    const ErrorCode pulse = synthesizeTransmitPulse(probe_, probe_.transmitWindowName);
    if (pulse != kSuccess) {
      return pulse;
    }
  }
  // buildFileNames sets pressureField_.filePath for this index, which the read and the
  // stored-field check below rely on, so it must come first.
  buildFileNames(probe_, options_, nonlinearParameter_, pressureField_, index);

  // Each line gets its own .nlrf file, unlike the multi-line path that appends every line to one
  // image.
  options_.nlrfOutputPath = lineFileName(index);

  LineBuffers buffers;
  // A failed allocation ends the line before any propagation is attempted.
  ErrorCode result =
      buffers.allocate(space_.nbSamples, probe_.nbActiveElements, probe_.nbRfChannels);
  if (result != kSuccess) {
    return result;
  }
  pressureField_.setLog(log_);
  // The previous line's field is released before this line's field is computed or read into it.
  pressureField_.release();
  result = options_.doNonlinearPropagation
               ? computeField(probe_, space_, options_, pressureField_, nonlinearParameter_, log_,
                              workspace, index)
               : pressureField_.readFieldFile(pressureField_.filePath);
  // A saved field gets the record of its settings; a field read back must match them.
  if (result == kSuccess) {
    const std::string& field = pressureField_.filePath;
    result = options_.doNonlinearPropagation
                 ? recordStoredField(field, probe_, space_, options_, nonlinearParameter_)
                 : checkStoredField(field, layoutOf(pressureField_), probe_, space_, options_,
                                    nonlinearParameter_);
  }
  // A failure in the computation, the read or the settings check stops here, before any RF
  // synthesis.
  if (result != kSuccess) {
    return result;
  }
  log_.say(1, "Compute RF line\n");
  result = synthesizeLine(*this, buffers, index);
  if (result != kSuccess) {
    return result;
  }
  log_.sayf(1, "\n\nIMAGE NLRF SAVE IN %s\n\n", options_.nlrfOutputPath.c_str());
  result = writeNlrfLine(options_.nlrfOutputPath, buffers.rfData.data(), probe_, space_);
  if (result != kSuccess) {
    std::printf("Error creating the RF line file %s\n", options_.nlrfOutputPath.c_str());
    return result;
  }
  log_.say(1, "RF line finished\n");
  return kSuccess;
}

} // namespace echo
