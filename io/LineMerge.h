#pragma once

#include <string>

#include "config/ErrorCode.h"

namespace echo {

// Command line of the line merging program.
struct LineMergeOptions {
  std::string settingsFile;                 // --setting, or --path when --setting is absent
  std::string destination = "./nlrf_file/"; // --dest_path value + "/": line files and outputs
  bool writePicture = false;                // --mhd: also write the B-mode MetaImage pair
  bool debug = false;                       // --debug: print the input and output names
};

// Joins the per-line files "<destination><image>_line%03d.nlrf" of lines
// 1 ... nbLines of the settings into "<destination><image>_merge.nlrf", one
// line in memory at a time, and with writePicture also writes the B-mode
// picture of the centre channel of every line. The merged file appears only
// when every line has been written. Returns 0, or 405 (settings file), 406
// (unusable settings or no line), 400 (a line file missing, short or of other
// sizes than line 1; the merged file not writable), 100 (memory), or the
// picture writer's code.
ErrorCode mergeLineFiles(const LineMergeOptions& options);

} // namespace echo
