// Builds the media of the bundled examples from their settings file: a
// scatterer phantom drawn by the library's generators (or an axial line of
// unit reflectors), and optionally a homogeneous nonlinear-parameter map.
//
//   make_media <settings> <phantom type> <density> <scatterer file> [seed]
//   make_media <settings> axial <count> <scatterer file>
//   make_media <settings> beta <value> <map file>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SettingsValidation.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/Scatterers.h"
#include "probe/TransmitPulse.h"

namespace {

// A homogeneous beta map of 2 x 2 points: the reader spreads it over the
// probe width and the depth of the space.
int writeBetaMap(const std::string& fileName, float beta) {
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (file == nullptr) {
    std::printf("Cannot create %s\n", fileName.c_str());
    return 1;
  }
  const std::int32_t size[2] = {2, 2};
  const float values[4] = {beta, beta, beta, beta};
  const bool written = std::fwrite(size, sizeof size, 1, file) == 1 &&
                       std::fwrite(values, sizeof values, 1, file) == 1;
  if (std::fclose(file) != 0 || !written) {
    std::remove(fileName.c_str());
    std::printf("Cannot write %s\n", fileName.c_str());
    return 1;
  }
  return 0;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::printf("usage: make_media <settings> <phantom type|axial|beta> <density|count|value> "
                "<output file> [seed]\n");
    return 1;
  }
  echo::Probe probe;
  echo::Space space;
  echo::SimulationOptions options;
  if (echo::readSettingsFile(argv[1], probe, space, options) != echo::kSuccess) {
    std::printf("Cannot read the settings file %s\n", argv[1]);
    return 1;
  }
  if (echo::validateSettings(probe, space) != echo::kSuccess) {
    return 1;
  }
  const std::string type = argv[2];
  const float value = std::strtof(argv[3], nullptr);
  const std::string output = argv[4];
  if (type == "beta") {
    return writeBetaMap(output, value);
  }

  echo::Scatterers scatterers;
  if (type == "axial") {
    scatterers.makeAxialLine(static_cast<std::int32_t>(value), space.zMin, space.zMax);
  } else {
    // A fixed seed makes the example phantoms reproducible.
    std::srand(argc > 5 ? static_cast<unsigned>(std::strtoul(argv[5], nullptr, 10)) : 1u);
    echo::setupApodizationAndPulse(probe, options.savePrebeamformed);
    scatterers.configure(value, type, space, probe);
    if (scatterers.generate() != echo::kSuccess) {
      return 1;
    }
  }
  if (scatterers.saveFile(output) != echo::kSuccess) {
    std::printf("Cannot write %s\n", output.c_str());
    return 1;
  }
  std::printf("%d reflectors written to %s\n", scatterers.count, output.c_str());
  return 0;
}
