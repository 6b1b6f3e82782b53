#pragma once

#include <cstdint>
#include <string>

#include "config/ErrorCode.h"
#include "io/BModePng.h"
#include "io/ImageGeometry.h"

namespace echo {

struct Probe;
struct Space;
struct SimulationOptions;

// Command line of the line merging program.
struct LineMergeOptions {
  std::string settingsFile;                 // --setting, or --path when --setting is absent
  std::string destination = "./nlrf_file/"; // --dest_path value + "/": line files and outputs
  bool writePicture = false;                // --mhd: also write the B-mode MetaImage pair
  bool writePng = false;                    // --png: also write the scan-converted PNG picture
  PngPictureOptions png;                    // --dynamic-range, --tgc
  bool debug = false;                       // --debug: print the input and output names
};

// Reads the settings file of a merge ("./" standing for the field files'
// directory, as in the grid program) and checks its values: 405 when it
// cannot be opened, 406 for values the programs cannot use or no line.
ErrorCode readMergeSettings(const std::string& settingsFile, Probe& probe, Space& space,
                            SimulationOptions& settings);

// Joins the per-line files "<destination><image>_line%03d.nlrf" of lines
// 1 ... nbLines into "<destination><image>_merge.nlrf", one line in memory at
// a time. With writePicture it also writes the MetaImage B-mode picture of the
// centre channel of every line; with writePng the PNG picture, whose traces
// `pngGeometry` places: the centre channel of every line, or, when it holds
// compound depths, the plane-wave compound of every line's element columns.
// The merged file appears only when every line has been written. Returns 0,
// or 400 (a line file missing, short or of other sizes than line 1; the merged
// file not writable), 100 (memory), or the picture writers' codes. When
// `outputFailed` is given it tells whether a failure came from writing the
// merged file or a picture rather than from the inputs.
ErrorCode mergeLineFiles(const LineMergeOptions& options, const SimulationOptions& settings,
                         std::int32_t nbLines, const ImageGeometry& pngGeometry,
                         bool* outputFailed = nullptr);

} // namespace echo
