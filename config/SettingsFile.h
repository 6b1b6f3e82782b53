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

// Reads a settings file into the three records, converting the file's display
// units (micrometres, millimetres, MHz, kPa) to SI. Returns 405 when the file
// cannot be opened. A value line that cannot be converted leaves its field at 0
// (empty for a name) and is reported with its line number; a file that ends
// early is reported with the number of lines it holds. Both still return 0:
// validateSettings refuses the values the programs cannot use.
ErrorCode readSettingsFile(const std::string& fileName, Probe& probe, Space& space,
                           SimulationOptions& options);

// Writes lines 1-43 to "<fieldFilesPath>/save_settings.txt"; 405 when the file
// cannot be created or written.
ErrorCode writeSettingsFile(const Probe& probe, const Space& space,
                            const SimulationOptions& options);

// Label that documents settings line 1-48 (the text after " :"), or "" for
// another number.
std::string_view settingsLineLabel(int line);

} // namespace echo
