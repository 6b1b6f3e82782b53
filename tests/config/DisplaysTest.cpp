/*
 * Checks the exact text that printProbe, printSpace and printOptions write to standard output,
 * captured with googletest's internal stdout capture around each call. Each test builds one
 * record, changes a few fields, prints it and compares the whole output at once. The expected
 * strings therefore fix every label, unit conversion, decimal count and blank line. Metre and
 * hertz values come out in display units (mm, micro m, MHz, kPa), and option flags as the digits 0
 * and 1.
 */
#include <gtest/gtest.h>

#include "config/Displays.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "support/TypicalRecords.h"

namespace echo {
namespace {

// Starts from the shared typical probe and overrides only the focus x, the attenuation, gamma and
// the apodization names, so their conversions are checked too: -1e-3 m shows as -1.0 mm inside the
// focus triple, and 0.5 shows with three decimals.
TEST(Displays, ProbeInDisplayUnits) {
  Probe p = testing::typicalLinearProbe();
  p.transmitFocusX = -1e-3f;
  p.attenuationReference = 0.5f;
  p.gammaCoefficient = 1.1f;
  p.apodizationTxName = "hamming";
  p.apodizationRxName = "rect";
  ::testing::internal::CaptureStdout();
  // Capture must start before the print and end with GetCapturedStdout; anything else printed in
  // between would become part of the compared text.
  printProbe(p);
  // The whole block is compared, including the two leading and three trailing newlines; the values
  // not set above come from the typical probe, for example 128 elements, 64 active ones and 3.5
  // MHz.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "\n\n-----------------------------\n"
                                                      "------ PROBE DISPLAY --------\n"
                                                      "-----------------------------\n"
                                                      "Central frequency -> 3.5 MHz\n"
                                                      "Sampling frequency -> 40.0 MHz\n"
                                                      "Sound velocity -> 1540.0 m/s\n"
                                                      "Density -> 1000.0 kg/m3\n"
                                                      "Initial pressure -> 500.0 kPa\n"
                                                      "Pitch of the Probe -> 300.0 micro m\n"
                                                      "Kerf of the Probe -> 50.0 micro m\n"
                                                      "Height of the Probe -> 5.0 mm\n"
                                                      "Number of elements -> 128\n"
                                                      "Number of active elements -> 64 0\n"
                                                      "Transmit Focus -> (-1.0; 0.0; 30.0) mm\n"
                                                      "Elevation Focus -> 25.0 mm\n"
                                                      "Reference attenuation -> 0.500 dB/cm/Mhz\n"
                                                      "Gamma coefficient -> 1.1 \n"
                                                      "Apodization in transmisstion : hamming\n"
                                                      "Apodization in reception : rect\n"
                                                      "-----------------------------\n\n\n");
}

TEST(Displays, SpaceInMillimetres) {
  // The typical space's values are seen only through this text: 200 z points, 128 x points and z
  // from 1 to 60 mm, with metre fields shown in millimetres to one decimal.
  const Space s = testing::typicalSpace();
  ::testing::internal::CaptureStdout();
  printSpace(s);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n\n-----------------------------\n"
            "------ SPACE DISPLAY --------\n"
            "-----------------------------\n"
            "Number of Z point -> 200 \n"
            "Number of X point -> 128 \n"
            "Minimum z value of propagation -> 1.0 mm\n"
            "Maximum z value of propagation -> 60.0 mm\n"
            "Maximum x upper the active part of the probe -> 20.0 mm\n"
            "-----------------------------\n\n\n");
}

TEST(Displays, OptionsWithFlagsAsDigits) {
  // The flags mix false and true, so each line shows that its own field is the one printed as 0 or
  // 1.
  SimulationOptions o;
  o.useGasm = false;
  o.useSvea = true;
  o.doOneWayField = true;
  o.saveAllField = false;
  o.savePrebeamformed = true;
  o.imageName = "phantom";
  // The blank in this path is printed as it stands; the options display ends with a single newline
  // after its closing rule, unlike the probe and space displays.
  o.fieldFilesPath = "./my fields";
  o.nlrfOutputPath = "./nlrf_file/phantom_line001.nlrf";
  ::testing::internal::CaptureStdout();
  printOptions(o);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "\n\n------------------------------\n"
            "------ OPTION DISPLAY -------\n"
            "-----------------------------\n"
            "Do gasm -> 0\n"
            "Do svea -> 1\n"
            "Do one way field -> 1\n"
            "Save all field -> 0\n"
            "Save Prebeamforming -> 1\n"
            "Image nlrf name -> phantom\n"
            "Field files path -> ./my fields\n"
            "Image nlrf save in ./nlrf_file/phantom_line001.nlrf\n"
            "-----------------------------\n");
}

} // namespace
} // namespace echo
