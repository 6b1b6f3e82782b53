#pragma once

#include <string>
#include <string_view>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;

// Lines of the fixed part of "save_settings.txt"; an optional block of five
// phased-array lines (44-48) may follow.
inline constexpr int kSettingsLineCount = 43;
inline constexpr int kSettingsLineCountWithBlock = 48;

// Whether the reader prints the lines it refuses.
enum class SettingsReport { print, silent };

// Reads a settings file into the three records, converting the file's display
// units (micrometres, millimetres, MHz, kPa) to SI. Returns 405 when the file
// cannot be opened. A value that is not a number as a whole where a number is
// expected ("15x40", "12.5" for a count), a choice line (flags, tool, scan
// type, reconstruction method) holding another value, and a file that ends
// early are each reported with the line number, the label and what the line
// needs; the whole file is still read (a field that cannot be converted is
// left at 0, empty for a name) and the result is 406. validateSettings then
// refuses values that are well formed but unusable. A silent read prints
// nothing, for a caller that only looks ahead.
ErrorCode readSettingsFile(const std::string& fileName, Probe& probe, Space& space,
                           SimulationOptions& options,
                           SettingsReport report = SettingsReport::print);

// The canonical text of lines 1-43 for the records, as the writer writes it.
std::string settingsText(const Probe& probe, const Space& space, const SimulationOptions& options);

// Writes lines 1-43 to "<fieldFilesPath>/save_settings.txt"; 405 when the file
// cannot be created or written.
ErrorCode writeSettingsFile(const Probe& probe, const Space& space,
                            const SimulationOptions& options);

// Label that documents settings line 1-48 (the text after " :"), or "" for
// another number.
std::string_view settingsLineLabel(int line);

} // namespace echo
