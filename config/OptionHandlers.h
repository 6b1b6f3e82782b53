#pragma once

#include <cstdint>

#include "config/ErrorCode.h"

namespace echo {

class MessageLog;
struct NonlinearParameter;
struct Probe;
struct PressureField;
struct SimulationOptions;
struct Space;

// Each handler scans the whole command line, program name included, for its
// option spelled exactly (case-sensitive) and acts on every occurrence in
// order, so that the last value of a repeated option stands. The value is the
// argument that follows the option; an option standing last has none and is
// refused with a message and 406.

// Sets the log level from each "--debug" value, converted as strtol converts
// it ("2x" gives 2, "abc" gives 0); 406 for a missing value.
ErrorCode handleDebugOption(int argc, const char* const* argv, MessageLog& log);

// Sets fieldFilesPath to "./", then reads the settings file named by each
// "--path" and checks the values read. Returns 0, 405 when a file cannot be
// opened (later occurrences are not tried), 1 when "--path" is absent, or the
// code of the settings check.
ErrorCode handlePathOption(int argc, const char* const* argv, Probe& probe, Space& space,
                           SimulationOptions& options);

// Loads the transmitted pulse from the file named by each "--signal_TX";
// 0, or the first failure of a load (404 when a file cannot be read), after
// which later occurrences are not tried.
ErrorCode handleSignalOption(int argc, const char* const* argv, Probe& probe);

// Copies each "--image_name" value into imageName (at most 511 characters).
ErrorCode handleImageNameOption(int argc, const char* const* argv, SimulationOptions& options);

// Names the pressure-field file, the sampled nonlinear-parameter file and the
// image file of a line (0-based). Lines share field file 0 when the medium is
// homogeneous and the lines are parallel (not a phased array).
void buildFileNames(const Probe& probe, SimulationOptions& options,
                    NonlinearParameter& nonlinearParameter, PressureField& pressureField,
                    std::int32_t line);

} // namespace echo
