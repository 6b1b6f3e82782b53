/*
 * Writes beside each saved field file a text record of the settings that produced it, and compares
 * it on later runs. recordLines splits the canonical settings text into lines and appends four
 * lines of figures: the nonlinear map's size, extremes and sum, the pulse length and energy, the
 * transmit apodization energy, and the free-field flag. recordStoredField writes them only when
 * this run saved a field file. checkStoredFieldRecord rebuilds them and compares line by line,
 * skipping settings lines the field does not depend on. checkStoredField runs the layout check
 * first and the record check only after it passes.
 */
#include "simulation/StoredFieldRecord.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "simulation/StoredFieldCheck.h"

namespace echo {
namespace {

// Settings lines the transmitted field depends on: probe geometry, focus,
// medium, pulse, transmit apodization, grid, depths, solver, scan type, scan
// radius and angle. The line count enters only through the steering angles of
// a phased array.
bool fieldDependsOn(int line, bool phasedArray) {
  return (line >= 1 && line <= 10) || (line == 11 && phasedArray) || (line >= 12 && line <= 21) ||
         (line >= 23 && line <= 27) || line == 30 || line == 31 || line == 39 || line == 40 ||
         line == 42 || line == 43;
}

// The canonical settings lines, then three lines of figures for what the
// command line may bring from files: the nonlinear-parameter map, the
// transmitted pulse and the transmit apodization.
std::vector<std::string> recordLines(const Probe& probe, const Space& space,
                                     const SimulationOptions& options,
                                     const NonlinearParameter& beta) {
  std::vector<std::string> lines;
  // Each text line becomes one record line, so the comparison takes record line i + 1 as settings
  // line i + 1.
  std::istringstream settings(settingsText(probe, space, options));
  for (std::string line; std::getline(settings, line);) {
    lines.push_back(line);
  }
  // The map, pulse and apodization enter only as summary figures, summed in double; equal figures
  // are taken as equal inputs.
  double betaSum = 0;
  for (const float value : beta.betaMap) {
    betaSum += static_cast<double>(value);
  }
  double pulseEnergy = 0;
  for (const float value : probe.transmitSignal) {
    pulseEnergy += static_cast<double>(value) * static_cast<double>(value);
  }
  double apodization = 0;
  for (const float value : probe.apodizationTx) {
    apodization += static_cast<double>(value) * static_cast<double>(value);
  }
  // %.9g keeps nine significant digits, enough to give a float back exactly, so an unchanged value
  // prints the same text.
  char text[256];
  std::snprintf(text, sizeof text,
                "%d %d %.9g %.9g %.9g :nonlinear parameter map (columns, rows, smallest, "
                "largest, sum)",
                beta.nbX, beta.nbZ, static_cast<double>(beta.minValue),
                static_cast<double>(beta.maxValue), betaSum);
  lines.emplace_back(text);
  std::snprintf(text, sizeof text, "%d %.9g :transmitted pulse (samples, sum of squares)",
                probe.transmitSignalLength, pulseEnergy);
  lines.emplace_back(text);
  std::snprintf(text, sizeof text, "%.9g :transmit apodization (sum of squares)", apodization);
  lines.emplace_back(text);
  std::snprintf(text, sizeof text, "%d :free-field propagation (--free_field)",
                options.freeField ? 1 : 0);
  lines.emplace_back(text);
  return lines;
}

// A one-way field always saves a file. Otherwise only "Save all the field computed" does, and
// never with the delay-and-sum reconstruction.
bool savesFieldFile(const SimulationOptions& options) {
  return options.doOneWayField || (!options.reconstructionDas && options.saveAllField);
}

} // namespace

std::string fieldRecordPath(const std::string& fieldPath) {
  std::filesystem::path path(fieldPath);
  // "out/field.bin" gives "out/field_settings.txt"; stem drops only the last extension.
  const std::string name = path.stem().string() + "_settings.txt";
  return path.replace_filename(name).string();
}

ErrorCode recordStoredField(const std::string& fieldPath, const Probe& probe, const Space& space,
                            const SimulationOptions& options, const NonlinearParameter& beta) {
  if (!savesFieldFile(options)) {
    return kSuccess;
  }
  const std::string recordPath = fieldRecordPath(fieldPath);
  // trunc replaces the record of an earlier field at the same path.
  std::ofstream record(recordPath, std::ios::trunc);
  for (const std::string& line : recordLines(probe, space, options, beta)) {
    record << line << '\n';
  }
  // Closing first flushes, so the stream state covers the whole write.
  record.close();
  if (!record) {
    // A record that does not describe its field must not stand next to it.
    std::filesystem::remove(recordPath);
    std::printf("Error writing %s, the settings of the pressure field %s\n", recordPath.c_str(),
                fieldPath.c_str());
    return kFieldFileWriteError;
  }
  return kSuccess;
}

ErrorCode checkStoredFieldRecord(const std::string& fieldPath, const Probe& probe,
                                 const Space& space, const SimulationOptions& options,
                                 const NonlinearParameter& beta) {
  std::ifstream record(fieldRecordPath(fieldPath));
  // A field without a record is accepted unchecked.
  if (!record) {
    return kSuccess;
  }
  std::vector<std::string> stored;
  for (std::string line; std::getline(record, line);) {
    stored.push_back(line);
  }
  const std::vector<std::string> current = recordLines(probe, space, options, beta);
  // The loop runs over this run's lines: stored lines beyond them are ignored, and missing ones
  // compare as "nothing".
  for (std::size_t i = 0; i < current.size(); ++i) {
    const int line = static_cast<int>(i) + 1;
    const bool settingsLine = line <= kSettingsLineCount;
    // Only settings lines are skipped; the four figure lines are always compared.
    if (settingsLine && !fieldDependsOn(line, probe.phasedArrayScan)) {
      continue;
    }
    const std::string was = i < stored.size() ? stored[i] : std::string("nothing");
    if (was == current[i]) {
      continue;
    }
    // The figures after the settings lines come from the command line's files.
    constexpr const char* kFigures[] = {
        " (the map of --nonlinearity)", " (the pulse of the settings or of --signal_TX)",
        " (the weights of line 21 or of --apod_TX)", " (the option --free_field)"};
    // The index past the settings lines picks the label, so kFigures must keep the order and count
    // of the figure lines in recordLines.
    const std::string where = settingsLine ? " (settings line " + std::to_string(line) + ")"
                                           : kFigures[i - kSettingsLineCount];
    return refuseStoredField(fieldPath, "it was computed with \"" + was + "\"" + where +
                                            " and this run has \"" + current[i] + "\"");
  }
  return kSuccess;
}

ErrorCode checkStoredField(const std::string& fieldPath, const StoredFieldLayout& layout,
                           const Probe& probe, const Space& space, const SimulationOptions& options,
                           const NonlinearParameter& beta) {
  const ErrorCode result = checkStoredFieldLayout(fieldPath, layout, probe, space, options);
  // The record is read only after the layout passes, so at most one refusal is printed.
  return result != kSuccess ? result
                            : checkStoredFieldRecord(fieldPath, probe, space, options, beta);
}

} // namespace echo
