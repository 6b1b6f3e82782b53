#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SettingsValidation.h"
#include "config/Space.h"
#include "support/TypicalRecords.h"

namespace echo {
namespace {

struct Settings {
  Probe probe;
  Space space;
};

// The typical records, with the grid counts at the smallest usable values so
// that one fewer is refused.
Settings usableSettings() {
  Settings s{testing::typicalLinearProbe(), testing::typicalSpace()};
  s.space.nbY = 1;
  s.space.nbZ = 2;
  s.space.nbT = 1;
  return s;
}

std::string validationOutput(const Settings& s, ErrorCode expected) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(validateSettings(s.probe, s.space), expected);
  return ::testing::internal::GetCapturedStdout();
}

TEST(ValidateSettings, AcceptsUsableSettings) {
  Settings s = usableSettings();
  EXPECT_EQ(validationOutput(s, kSuccess), "");
  s.probe.nbLines = 0; // no line to compute is the drivers' business
  s.probe.kerf = 0.0f;
  EXPECT_EQ(validationOutput(s, kSuccess), "");
  // The limits themselves: just above 4 f0, one column per active element,
  // a step of the whole depth range.
  s.probe.samplingFrequency = 14.1e6f;
  s.space.nbX = s.probe.nbActiveElements;
  s.space.dz = s.space.zMax - s.space.zMin;
  EXPECT_EQ(validationOutput(s, kSuccess), "");
}

TEST(ValidateSettings, NamesTheLineAndValueOfTheFirstUnusableSetting) {
  struct Case {
    std::function<void(Settings&)> change;
    std::string message;
  };
  const std::string prefix = "Invalid settings: line ";
  const Case cases[] = {
      {[](Settings& s) { s.probe.pitch = 0.0f; },
       "1 (Pitch [microm]) holds 0; a positive value is needed"},
      {[](Settings& s) { s.probe.pitch = std::nanf(""); },
       "1 (Pitch [microm]) holds nan; a positive value is needed"},
      {[](Settings& s) { s.probe.kerf = 300e-6f; },
       "2 (Kerf [microm]) holds 300; a value of at least 0 and below the pitch (300) is needed"},
      {[](Settings& s) { s.probe.kerf = -1e-6f; },
       "2 (Kerf [microm]) holds -1; a value of at least 0 and below the pitch (300) is needed"},
      {[](Settings& s) { s.probe.height = -5e-3f; },
       "3 (Height [mm]) holds -5; a positive value is needed"},
      {[](Settings& s) { s.probe.soundSpeed = 0.0f; },
       "8 (speed of sound [m/s]) holds 0; a positive value is needed"},
      {[](Settings& s) { s.probe.density = INFINITY; },
       "9 (density [m3]) holds inf; a positive value is needed"},
      {[](Settings& s) { s.probe.nbActiveElements = 0; },
       "10 (Number of transmitted elements) holds 0; at least 1 is needed"},
      {[](Settings& s) { s.probe.nbLines = -1; },
       "11 (Number of lines) holds -1; at least 0 is needed"},
      {[](Settings& s) { s.probe.centralFrequency = -3.5e6f; },
       "12 (fundamental frequency[MHz]) holds -3.5; a positive value is needed"},
      {[](Settings& s) { s.probe.samplingFrequency = 0.0f; },
       "13 (Sampling frequency[MHz]) holds 0; a positive value is needed"},
      // Twice the second harmonic of 3.5 MHz is 14 MHz: the sampling must exceed it.
      {[](Settings& s) { s.probe.samplingFrequency = 14e6f; },
       "13 (Sampling frequency[MHz]) holds 14; more than 14 (twice the second harmonic of 3.5 "
       "MHz) is needed, e.g. 28"},
      {[](Settings& s) { s.probe.samplingFrequency = 4e6f; },
       "13 (Sampling frequency[MHz]) holds 4; more than 14 (twice the second harmonic of 3.5 "
       "MHz) is needed, e.g. 28"},
      {[](Settings& s) { s.space.nbX = 1; },
       "23 (Discretisation in X dimension) holds 1; at least 2 is needed"},
      // 64 transmitted elements need 64 field columns.
      {[](Settings& s) { s.space.nbX = 63; },
       "23 (Discretisation in X dimension) holds 63; at least 64 is needed: one field column "
       "per element pitch across the 64 transmitted elements of line 10 (twice as many keeps "
       "the beam clear of the grid edges)"},
      {[](Settings& s) { s.space.dz = 60e-3f; },
       "27 (dz discreatisation in GASM[mm]) holds 60; a step of at most the imaged depth range "
       "(59) is needed, better a fraction of a wavelength"},
      {[](Settings& s) { s.space.nbY = 0; },
       "24 (Discretisation in Y dimension) holds 0; at least 1 is needed"},
      {[](Settings& s) { s.space.nbZ = 1; },
       "25 (Discretisation in Z dimension) holds 1; at least 2 is needed"},
      {[](Settings& s) { s.space.nbT = 0; },
       "26 (Discretisation in T dimension) holds 0; at least 1 is needed"},
      {[](Settings& s) { s.space.dz = 0.0f; },
       "27 (dz discreatisation in GASM[mm]) holds 0; a positive value is needed"},
      {[](Settings& s) { s.space.zMax = 1e-3f; },
       "31 (z maximum[mm]) holds 1; a finite value above the z minimum (1) is needed"},
      // Found by fuzzing: a depth range of 502 km made the axis set-up convert an RF
      // line of 2.6e10 samples to a 32-bit count.
      {[](Settings& s) { s.space.zMax = 502000.0f; },
       "31 (z maximum[mm]) holds 5.02e+08; an RF line of at most 2147483647 samples is needed, "
       "the field window (line 26) and the longest two-way path across the grid give "
       "2.60779e+10"},
      // Found by fuzzing: grid counts of hundreds of millions made the axis set-up
      // allocate gigabytes before any check.
      {[](Settings& s) { s.space.nbT = 2147483647; },
       "26 (Discretisation in T dimension) holds 2147483647; at most 1048576 is accepted"},
      {[](Settings& s) { s.space.nbX = 508000000; },
       "23 (Discretisation in X dimension) holds 508000000; at most 1048576 is accepted"},
      {[](Settings& s) { s.probe.nbLines = 5000000; },
       "11 (Number of lines) holds 5000000; at most 1048576 is accepted"},
      // Only the first unusable line is named.
      {[](Settings& s) {
         s.space.nbT = 0;
         s.space.nbX = 0;
       },
       "23 (Discretisation in X dimension) holds 0; at least 2 is needed"},
  };
  for (const Case& c : cases) {
    Settings s = usableSettings();
    c.change(s);
    EXPECT_EQ(validationOutput(s, kInvalidSettings), prefix + c.message + "\n");
  }
}

} // namespace
} // namespace echo
