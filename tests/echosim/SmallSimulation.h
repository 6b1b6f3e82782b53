#pragma once

#include <string>

#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/Scatterers.h"

namespace echo::testing {

// A small linear-array simulation that propagates and synthesizes in well
// under a second: 8 active elements of 0.3 mm at 3 MHz, 4 lines, a 16 x 8
// field grid of 128 time samples marched to 20 mm.
struct SmallSimulation {
  Probe probe;
  Space space;
  SimulationOptions options;

  SmallSimulation() {
    probe.pitch = 300e-6f;
    probe.kerf = 30e-6f;
    probe.height = 2e-3f;
    probe.transmitFocusZ = 15e-3f;
    probe.elevationFocus = 15e-3f;
    probe.soundSpeed = 1540.0f;
    probe.density = 1000.0f;
    probe.nbActiveElements = 8;
    probe.nbLines = 4;
    probe.centralFrequency = 3e6f;
    probe.samplingFrequency = 30e6f;
    probe.nbCycles = 2.0f;
    probe.transmitWindowName = "Hanning";
    probe.initialPressure = 100e3f;
    probe.attenuationReference = 0.5f;
    probe.gammaCoefficient = 1.0f;
    probe.apodizationTxName = "Hanning";
    probe.apodizationRxName = "Hanning";
    space.nbX = 16;
    space.nbY = 8;
    space.nbZ = 41;
    space.nbT = 128;
    space.dz = 0.5e-3f;
    space.xMax = 2.4e-3f;
    space.yMax = 1e-3f;
    space.zMin = 1e-3f;
    space.zMax = 20e-3f;
    options.doNonlinearPropagation = true;
    options.imageName = "img";
    options.fieldFileName = "field";
  }

  // Writes save_settings.txt into `directory`.
  void writeSettings(const std::string& directory) {
    options.fieldFilesPath = directory;
    writeSettingsFile(probe, space, options);
  }

  // Writes a scatterer file holding one reflector per (x, z) pair.
  static void writeScatterers(const std::string& fileName, std::initializer_list<float> xs,
                              std::initializer_list<float> zs, float amplitude = 1.0f) {
    Scatterers set;
    set.count = static_cast<std::int32_t>(xs.size());
    set.allocate();
    auto x = xs.begin();
    auto z = zs.begin();
    for (std::size_t i = 0; i < xs.size(); ++i, ++x, ++z) {
      set.x[i] = *x;
      set.z[i] = *z;
      set.amplitude[i] = amplitude;
    }
    set.saveFile(fileName);
  }
};

} // namespace echo::testing
