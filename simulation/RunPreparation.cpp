#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "config/FileAccess.h"
#include "config/OptionHandlers.h"
#include "probe/ScanGeometry.h"
#include "simulation/GridSimulator.h"
#include "simulation/StoredFieldCheck.h"
#include "simulation/StoredFieldRecord.h"

namespace echo {
namespace {

std::string directoryOf(const std::string& file) {
  const std::string parent = std::filesystem::path(file).parent_path().string();
  return parent.empty() ? "." : parent;
}

} // namespace

// The lines a run computes, the files it writes and the stored fields it reads,
// as the line loop and the PSF extraction driver will name them.
RunPlan GridSimulator::planRun() {
  RunPlan plan;
  plan.psfExtraction = commandLine_.has("--pas");
  // The PSF extraction images one line per element; the grid program one line
  // or direction, or the one given by --i_line.
  const std::int32_t count = plan.psfExtraction       ? probe_.nbElements
                             : probe_.phasedArrayScan ? probe_.nbAngles
                                                      : probe_.nbLines;
  if (!plan.psfExtraction &&
      findArgument(commandLine_.argv(), "--i_line", commandLine_.argc()) > 0) {
    const std::int32_t line = commandLine_.integerValue("--i_line");
    if (line >= 1 && line <= count) {
      plan.lines.push_back(line - 1);
    }
  } else {
    for (std::int32_t line = 0; line < count; ++line) {
      plan.lines.push_back(line);
    }
  }
  if (plan.lines.empty()) {
    return plan;
  }
  plan.firstOutputFile = plan.psfExtraction ? "nlrf_file/" + options_.imageName + ".nlrf"
                                            : lineFileName(plan.lines.front());
  plan.outputDirectory = directoryOf(plan.firstOutputFile);

  // Field files and sampled maps are saved in the field directory.
  const bool oneWay = options_.doOneWayField && !plan.psfExtraction;
  if (options_.doNonlinearPropagation && (oneWay || options_.saveAllField)) {
    plan.fieldDirectory = options_.fieldFilesPath;
  }
  if (!options_.doNonlinearPropagation) {
    SimulationOptions naming = options_;
    naming.doOneWayField = oneWay;
    PressureField scratch;
    for (const std::int32_t line : plan.lines) {
      buildFileNames(probe_, naming, nonlinearParameter_, scratch, line);
      if (plan.storedFields.empty() || plan.storedFields.back() != scratch.filePath) {
        plan.storedFields.push_back(scratch.filePath);
      }
    }
  }
  return plan;
}

void GridSimulator::prepareRun(bool createDirectories) {
  plan_ = planRun();
  // What the run reads first, so that a refused run leaves nothing behind.
  checkStoredFields();
  if (!plan_.outputDirectory.empty()) {
    const std::string reason = prepareOutputDirectory(plan_.outputDirectory, createDirectories);
    if (!reason.empty()) {
      std::printf("Cannot write the RF lines (%s) into %s: %s\n", plan_.firstOutputFile.c_str(),
                  plan_.outputDirectory.c_str(), reason.c_str());
      throw std::runtime_error("Destination ERROR_DIRECTORY");
    }
  }
  if (!plan_.fieldDirectory.empty()) {
    const std::string reason = prepareOutputDirectory(plan_.fieldDirectory, createDirectories);
    if (!reason.empty()) {
      std::printf("Cannot save the pressure field files into %s (\"path of field files\", "
                  "settings line 38): %s\n",
                  plan_.fieldDirectory.c_str(), reason.c_str());
      throw std::runtime_error("Field ERROR_DIRECTORY");
    }
  }
}

// Every stored field the run will read is read up to its axes and checked
// against the settings, in the order of the lines, before any line is
// computed.
void GridSimulator::checkStoredFields() {
  if (plan_.storedFields.empty()) {
    return;
  }
  SimulationOptions naming = options_;
  naming.doOneWayField = options_.doOneWayField && !plan_.psfExtraction;
  std::string checked;
  for (const std::int32_t line : plan_.lines) {
    PressureField scratch;
    buildFileNames(probe_, naming, nonlinearParameter_, scratch, line);
    const std::string path = scratch.filePath;
    if (path == checked) {
      continue; // parallel lines of a homogeneous medium share one field
    }
    checked = path;
    // A phased-array direction's field is computed with its own focus.
    Probe focused = probe_;
    if (probe_.phasedArrayScan && line < static_cast<std::int32_t>(probe_.focalPoints.size())) {
      focusOnDirection(focused, line);
    }
    StoredFieldLayout layout;
    ErrorCode result = readStoredFieldLayout(path, layout);
    if (result == kSuccess) {
      result = checkStoredField(path, layout, focused, space_, naming, nonlinearParameter_);
    }
    if (result != kSuccess) {
      throw std::runtime_error("Field ERROR_STORED_FIELD");
    }
  }
}

} // namespace echo
