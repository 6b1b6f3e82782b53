#pragma once

#include <string>

#include "config/ErrorCode.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;
struct NonlinearParameter;
struct StoredFieldLayout;

// A pressure-field file holds no trace of the frequency, pulse, medium or
// focus it was computed with. Next to each field file a run saves, it writes
// the settings it computed the field with ("<name>_settings.txt" beside
// "<name>.bin": the canonical settings lines, then the nonlinear-parameter
// map, the transmitted pulse and the transmit apodization in figures), so that
// a later run that reads the field can tell whether it stands for its own
// settings.

// Path of the record of the field file `fieldPath`.
std::string fieldRecordPath(const std::string& fieldPath);

// Writes the record of `fieldPath` when the computation just finished saved
// that field file (one-way field, or spatial impulse response with "Save all
// the field computed"); 0 otherwise. A record that cannot be written is
// reported and removed, and the result is 407.
ErrorCode recordStoredField(const std::string& fieldPath, const Probe& probe, const Space& space,
                            const SimulationOptions& options, const NonlinearParameter& beta);

// Compares the record of `fieldPath` with these records: 0 when they agree
// on every value the field depends on, or when the field has no record (a
// field saved before records were kept, which cannot be checked); otherwise
// the first difference is printed with its settings line and the result is
// 403.
ErrorCode checkStoredFieldRecord(const std::string& fieldPath, const Probe& probe,
                                 const Space& space, const SimulationOptions& options,
                                 const NonlinearParameter& beta);

// A stored field about to be used by this run: its layout (sizes, axes,
// planes) and then its record; 0, or 403 after the message of the first
// difference.
ErrorCode checkStoredField(const std::string& fieldPath, const StoredFieldLayout& layout,
                           const Probe& probe, const Space& space, const SimulationOptions& options,
                           const NonlinearParameter& beta);

} // namespace echo
