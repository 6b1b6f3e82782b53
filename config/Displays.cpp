/*
 * Prints the probe, grid and option settings to standard output with printf, one labelled value
 * per line between dashed rules, converting stored SI values to display units as it goes. The
 * three printers share nothing but the scaled helper and can be called in any order.
 */
#include "config/Displays.h"

#include <cstdio>

#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"

namespace echo {
namespace {

// Display values are converted to double before the unit factor is applied.
double scaled(float value, double factor) { return static_cast<double>(value) * factor; }

} // namespace

// Frequencies are divided by 1e6 and pressure by 1000, so a centralFrequency of 3.5e6 prints as
// 3.5 MHz; lengths go through scaled, so a pitch of 0.0003 prints as 300.0 micro m.
void printProbe(const Probe& probe) {
  std::printf("\n\n-----------------------------\n");
  std::printf("------ PROBE DISPLAY --------\n");
  std::printf("-----------------------------\n");
  std::printf("Central frequency -> %.1f MHz\n", static_cast<double>(probe.centralFrequency) / 1e6);
  std::printf("Sampling frequency -> %.1f MHz\n",
              static_cast<double>(probe.samplingFrequency) / 1e6);
  std::printf("Sound velocity -> %.1f m/s\n", static_cast<double>(probe.soundSpeed));
  std::printf("Density -> %.1f kg/m3\n", static_cast<double>(probe.density));
  std::printf("Initial pressure -> %.1f kPa\n",
              static_cast<double>(probe.initialPressure) / 1000.0);
  std::printf("Pitch of the Probe -> %.1f micro m\n", scaled(probe.pitch, 1e6));
  std::printf("Kerf of the Probe -> %.1f micro m\n", scaled(probe.kerf, 1e6));
  std::printf("Height of the Probe -> %.1f mm\n", scaled(probe.height, 1000.0));
  std::printf("Number of elements -> %d\n", probe.nbLines);
  // Both active-element counts share one line, separated by a space.
  std::printf("Number of active elements -> %d %d\n", probe.nbActiveElements,
              probe.nbActiveElementsY);
  // The transmit focus alone is scaled in single precision.
  std::printf("Transmit Focus -> (%.1f; %.1f; %.1f) mm\n",
              static_cast<double>(probe.transmitFocusX * 1000.0f),
              static_cast<double>(probe.transmitFocusY * 1000.0f),
              static_cast<double>(probe.transmitFocusZ * 1000.0f));
  std::printf("Elevation Focus -> %.1f mm\n", scaled(probe.elevationFocus, 1000.0));
  // The attenuation alone keeps three decimals; every other real value keeps one.
  std::printf("Reference attenuation -> %.3f dB/cm/Mhz\n",
              static_cast<double>(probe.attenuationReference));
  std::printf("Gamma coefficient -> %.1f \n", static_cast<double>(probe.gammaCoefficient));
  std::printf("Apodization in transmisstion : %s\n", probe.apodizationTxName.c_str());
  std::printf("Apodization in reception : %s\n", probe.apodizationRxName.c_str());
  std::printf("-----------------------------\n\n\n");
}

// Prints the grid's point counts and its depth and lateral limits; the limits are multiplied by
// 1000, so a zMax of 0.05 prints as 50.0 mm. The axes themselves are not printed.
void printSpace(const Space& space) {
  std::printf("\n\n-----------------------------\n");
  std::printf("------ SPACE DISPLAY --------\n");
  std::printf("-----------------------------\n");
  std::printf("Number of Z point -> %d \n", space.nbZ);
  std::printf("Number of X point -> %d \n", space.nbX);
  std::printf("Minimum z value of propagation -> %.1f mm\n", scaled(space.zMin, 1000.0));
  std::printf("Maximum z value of propagation -> %.1f mm\n", scaled(space.zMax, 1000.0));
  std::printf("Maximum x upper the active part of the probe -> %.1f mm\n",
              scaled(space.xMax, 1000.0));
  std::printf("-----------------------------\n\n\n");
}

// Each flag prints as 1 or 0 through the conditional, since %d needs an int. The three texts print
// through c_str, so an empty one leaves its line ending after the arrow or after "in".
void printOptions(const SimulationOptions& options) {
  std::printf("\n\n------------------------------\n");
  std::printf("------ OPTION DISPLAY -------\n");
  std::printf("-----------------------------\n");
  std::printf("Do gasm -> %d\n", options.useGasm ? 1 : 0);
  std::printf("Do svea -> %d\n", options.useSvea ? 1 : 0);
  std::printf("Do one way field -> %d\n", options.doOneWayField ? 1 : 0);
  std::printf("Save all field -> %d\n", options.saveAllField ? 1 : 0);
  std::printf("Save Prebeamforming -> %d\n", options.savePrebeamformed ? 1 : 0);
  std::printf("Image nlrf name -> %s\n", options.imageName.c_str());
  std::printf("Field files path -> %s\n", options.fieldFilesPath.c_str());
  std::printf("Image nlrf save in %s\n", options.nlrfOutputPath.c_str());
  std::printf("-----------------------------\n");
}

} // namespace echo
