#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace echo {

// What a constructed grid simulator is going to read and write, known before
// anything is computed: checked before the first propagation and shown by
// "--check".
struct RunPlan {
  bool psfExtraction = false;            // --pas: PSF extraction instead of the line loop
  std::vector<std::int32_t> lines;       // 0-based lines (phased array: directions) to compute
  std::string firstOutputFile;           // .nlrf file of the first line
  std::string outputDirectory;           // directory of the .nlrf files
  std::string fieldDirectory;            // directory of the saved field files, "" when none
  std::vector<std::string> storedFields; // field files read instead of propagating, in order
};

} // namespace echo
