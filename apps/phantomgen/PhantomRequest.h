#pragma once

#include <string>

namespace echo {

// What phantomgen was asked to build.
struct PhantomRequest {
  std::string settingsFile;                      // --setting (or --path)
  std::string phantomType;                       // --phantom, canonical name; empty: no scatterers
  float density = 10.0f;                         // --density
  std::string scatterersFile = "scatterers.bin"; // --scatterers
  unsigned seed = 1;                             // --seed
  std::string betaShape;                         // --beta, canonical keyword; empty: no map
  float betaValue = 0.0f;                        // --value
  std::string betaFile = "beta.bin";             // --nonlinearity
};

enum class PhantomVerdict { run, help, refused };

// Reads the command line; refusals (unknown option, type or shape with the
// closest known name, missing or malformed value, nothing to build) are one
// line printed before any work.
PhantomVerdict readPhantomCommandLine(int argc, char** argv, PhantomRequest& request);

} // namespace echo
