#pragma once

#include <cstdint>
#include <optional>

#include "io/LineMerge.h"

namespace echo {

// What the line merging program was asked to do.
struct RfstitchRequest {
  LineMergeOptions merge;
  bool timeGainFromSettings = false;               // --tgc auto
  std::optional<std::int32_t> sectorialRadiusMm;   // --sectorial, as given to echosim
  std::optional<std::int32_t> phasedArrayAngleDeg; // --phasedarray, as given to echosim
};

enum class CommandLineVerdict {
  run,             // the request is complete
  help,            // --help: print the help and stop
  refused,         // a one-line refusal was printed
  missingSettings, // neither --setting nor --path
};

// Reads every argument: options are matched without regard to case, an
// unknown option (with the closest known one), an argument that is no
// option, an option without its value and a value of the wrong kind are
// refused with one line before anything else happens.
CommandLineVerdict readRfstitchCommandLine(int argc, char** argv, RfstitchRequest& request);

} // namespace echo
