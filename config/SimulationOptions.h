#pragma once

#include <cstdint>
#include <string>

namespace echo {

// What a run computes and saves, and the names of the files involved.
struct SimulationOptions {
  bool doNonlinearPropagation = false; // propagate the field (else read the field file)
  bool doOneWayField = false;          // compute only the central line's transmitted field
  bool saveAllField = false;           // write the computed field and sampled beta map
  bool savePrebeamformed = false;      // keep per-element RF traces
  std::string fieldFileName;           // base name of the one-way field file
  std::string imageName;               // base name of the .nlrf image files
  std::string fieldFilesPath;          // directory of the field files (may hold blanks)
  std::string nlrfOutputPath;          // .nlrf file being written
  bool reconstructionDas = false;      // delay-and-sum on the stored 3D+t field
  bool storeFullField = false;         // keep the 3D+t field in memory and file
  bool storeReducedField = false;      // keep the reduced x-z-t field
  bool useGasm = true;                 // propagation by the angular spectrum method
  bool useSvea = false;                // propagation by the slowly varying envelope solver
  std::int32_t nbThreads = 0;          // threads per computation; 0: ECHOSIM_THREADS or all cores
  bool freeField = false;              // free field: absorbing lateral margin, evanescent decay
};

} // namespace echo
