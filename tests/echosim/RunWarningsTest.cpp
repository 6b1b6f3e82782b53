/*
 * Tests the run's warning checks: samplingWarnings, timeWindowWarnings, scattererWarnings and
 * mediumWarnings. Each test builds a fresh Records, changes a few probe or space fields, calls one
 * check and inspects the returned messages. Messages are matched by their opening text, because
 * the rest of each message may vary. Only the time-window and scatterer tests call derive, because
 * they depend on axes and the pulse built from the records.
 */
#include "simulation/RunWarnings.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "config/AxisSetup.h"
#include "medium/Scatterers.h"
#include "probe/TransmitPulse.h"
#include "support/TypicalRecords.h"

namespace echo {
namespace {

// A typical linear probe and space, adjusted so all elements transmit, the pulse has 2 cycles with
// named windows, and the elevation grid is 64 cells up to 2 mm.
struct Records {
  Probe probe = testing::typicalLinearProbe();
  Space space = testing::typicalSpace();

  Records() {
    probe.nbElements = probe.nbActiveElements;
    probe.nbCycles = 2;
    probe.transmitWindowName = "Hanning";
    probe.apodizationTxName = "Hanning";
    probe.apodizationRxName = "Hamming";
    space.nbY = 64;
    space.yMax = 2e-3f;
  }
  // Axes and pulse as the run derives them from the records.
  void derive() {
    // The time-window test reads probe.transmitSignalLength after this call, so the pulse must be
    // synthesized before the emission length is computed.
    setupAxes(space, probe);
    synthesizeTransmitPulse(probe, probe.transmitWindowName);
  }
};

// True if any warning contains text anywhere in it. An empty list gives false.
bool mentions(const std::vector<std::string>& warnings, const std::string& text) {
  for (const std::string& warning : warnings) {
    if (warning.find(text) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// Each sampling rule at its limit: the wavelength lambda0 = c / f0 = 440 um
// at 3.5 MHz; 2 points per wavelength of 2 f0 need a pitch of lambda0 / 4.
TEST(SamplingWarnings, EachRuleWarnsBeyondItsLimitOnly) {
  // lambda0 is about 440 um, so lambda0 / 4 is about 110 um, the pitch limit that the two boundary
  // cases straddle at ±0.1 %.
  const double wavelength = 1540.0 / 3.5e6;
  const struct {
    const char* what;
    std::function<void(Records&)> change;
    const char* warning; // the start of the warning expected, "" for none
  } cases[] = {
      {"usable", [](Records& r) { r.probe.pitch = 100e-6f; }, ""},
      {"pitch of 300 um: 0.7 points per wavelength at 2 f0", [](Records&) {},
       "The field grid's x and y step is the element pitch (300 um"},
      {"pitch just below lambda0 / 4",
       [&](Records& r) { r.probe.pitch = static_cast<float>(wavelength / 4 * 0.999); }, ""},
      {"pitch just above lambda0 / 4",
       [&](Records& r) { r.probe.pitch = static_cast<float>(wavelength / 4 * 1.001); },
       "The field grid's x and y step"},
      {"dz of two wavelengths",
       [&](Records& r) {
         r.probe.pitch = 100e-6f;
         r.space.dz = static_cast<float>(2 * wavelength);
       },
       "The depth step dz (0.880 mm, line 27) is 2.0 wavelengths"},
      {"sampling at 7 f0",
       [](Records& r) {
         r.probe.pitch = 100e-6f;
         r.probe.samplingFrequency = 24.5e6f;
       },
       "The sampling frequency (24.5 MHz, line 13) gives 3.5 samples per period"},
      {"grid of 1.5 apertures",
       [](Records& r) {
         r.probe.pitch = 100e-6f;
         r.space.nbX = 96;
       },
       "The field grid has 96 columns (line 23) for 64 transmitted elements"},
      {"elevation span below the element height",
       [](Records& r) {
         r.probe.pitch = 100e-6f;
         r.space.nbY = 40; // 4 mm for a 5 mm element
       },
       "The field grid spans 4.00 mm in elevation"},
  };
  // Each case starts from the unchanged records, whose 300 um pitch already warns. That is why
  // every case testing another rule first sets the pitch to 100 um.
  for (const auto& c : cases) {
    Records run;
    c.change(run);
    const std::vector<std::string> warnings = samplingWarnings(run.probe, run.space);
    // An empty expected text means the records must produce no warning at all.
    if (std::string(c.warning).empty()) {
      EXPECT_TRUE(warnings.empty()) << c.what << ": " << (warnings.empty() ? "" : warnings[0]);
    } else {
      ASSERT_EQ(warnings.size(), 1u) << c.what;
      // rfind at position 0 returns 0 only when the warning begins with the expected text.
      EXPECT_EQ(warnings[0].rfind(c.warning, 0), 0u) << c.what << ": " << warnings[0];
    }
  }
}

// The emission of a focused linear aperture: the pulse plus the spread of the
// geometric focusing delays, (sqrt(F^2 + a^2) - F) / c for the outer element
// at a = 31.5 pitches, plus the elevation lens delay of the element edge. A
// window shorter than twice the emission is warned about.
TEST(TimeWindowWarnings, WindowUnderTwiceTheEmissionIsWarnedAbout) {
  Records run;
  run.derive();
  const double c = 1540.0;
  const double fs = 40e6;
  // The outer element lies 31.5 pitches from the centre, 9.45 mm. Its extra path to the 30 mm
  // focus, about 1.45 mm, is roughly 38 samples at 40 MHz.
  const double a = 31.5 * 300e-6;
  const double focus = 30e-3;
  // The lens edge delay is about 0.125 mm / c, close to 3 samples.
  const double lens = (std::sqrt(25e-3 * 25e-3 + 2.5e-3 * 2.5e-3) - 25e-3) / c;
  const double emission =
      ((std::sqrt(focus * focus + a * a) - focus) / c + lens) * fs + run.probe.transmitSignalLength;

  // ceil + 1 and floor − 1 bracket 2 × emission, so the threshold is tested whichever way the
  // fractional part rounds.
  run.space.nbT = static_cast<std::int32_t>(std::ceil(2 * emission)) + 1;
  EXPECT_TRUE(timeWindowWarnings(run.probe, run.space).empty());
  run.space.nbT = static_cast<std::int32_t>(std::floor(2 * emission)) - 1;
  const std::vector<std::string> warnings = timeWindowWarnings(run.probe, run.space);
  ASSERT_EQ(warnings.size(), 1u);
  char expected[64];
  std::snprintf(expected, sizeof expected, "The emission lasts %.0f samples", emission);
  EXPECT_EQ(warnings[0].rfind(expected, 0), 0u) << warnings[0];
  // Between one and two emission lengths, the warning must not yet say the emission itself does
  // not fit.
  EXPECT_EQ(warnings[0].find("does not fit"), std::string::npos);

  // A window shorter than the emission adds the stronger message.
  run.space.nbT = static_cast<std::int32_t>(emission) - 1;
  EXPECT_TRUE(mentions(timeWindowWarnings(run.probe, run.space), "the emission itself does not "
                                                                 "fit"));
}

Scatterers setOf(const std::vector<std::array<float, 3>>& positions) {
  Scatterers set;
  // The count is set before allocate, which sizes the coordinate and amplitude arrays the loop
  // fills.
  set.count = static_cast<std::int32_t>(positions.size());
  set.allocate();
  for (std::size_t i = 0; i < positions.size(); ++i) {
    set.x[i] = positions[i][0];
    set.y[i] = positions[i][1];
    set.z[i] = positions[i][2];
    set.amplitude[i] = 1.0f;
  }
  return set;
}

TEST(ScattererWarnings, ReflectorsTheRunSilencesOrCannotHear) {
  Records run;
  run.derive();
  // One heard, one below z maximum, one at z minimum, one beyond the slab.
  const Scatterers mixed = setOf(
      {{0.0f, 0.0f, 30e-3f}, {0.0f, 0.0f, 75e-3f}, {0.0f, 0.0f, 1e-3f}, {0.0f, 3e-3f, 20e-3f}});
  const std::vector<std::string> warnings = scattererWarnings(mixed, run.probe, run.space);
  // Four reflectors yield three warnings: the one at 30 mm is heard, and each of the other three
  // breaks a different rule.
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0], "1 of the 4 reflectors lie deeper than z maximum (60.0 mm, line 31), the "
                         "deepest at 75.0 mm: they are silenced. A z maximum of 75.0 mm takes "
                         "them in.");
  EXPECT_EQ(warnings[1].rfind("1 of the 4 reflectors lie at or above z minimum (1.0 mm, line 30), "
                              "1 of them exactly at it",
                              0),
            0u);
  EXPECT_EQ(warnings[2].rfind("1 of the 4 reflectors lie beyond the elevation half-width", 0), 0u);

  // Millimetres written for metres: 20 "m" beside the probe.
  const Scatterers millimetres = setOf({{20.0f, 0.0f, 30.0f}, {-5.0f, 0.0f, 40.0f}});
  // Values written in millimetres are read as metres, so no reflector lies under the lines and the
  // warning suggests dividing by 1000.
  const std::vector<std::string> unheard = scattererWarnings(millimetres, run.probe, run.space);
  ASSERT_FALSE(unheard.empty());
  EXPECT_EQ(unheard[0].rfind("None of the 2 reflectors lies under the lines", 0), 0u);
  EXPECT_TRUE(mentions(unheard, "must be divided by 1000"));

  // Beside the lines but in metres: no units hint. The 128 lines 0.3 mm apart
  // run from -18.9 to 19.2 mm and hear 9.45 mm either side (-28.35 to 28.65).
  const Scatterers beside = setOf({{0.5f, 0.0f, 30e-3f}});
  const std::vector<std::string> aside = scattererWarnings(beside, run.probe, run.space);
  ASSERT_EQ(aside.size(), 1u);
  // A reflector 0.5 m aside is off the lines, but no unit hint is given.
  EXPECT_FALSE(mentions(aside, "divided by 1000"));
  const Scatterers some = setOf({{0.0f, 0.0f, 30e-3f}, {29e-3f, 0.0f, 30e-3f}});
  // 29 mm is past the 28.65 mm edge, so only that one of the two reflectors is reported.
  EXPECT_EQ(scattererWarnings(some, run.probe, run.space),
            std::vector<std::string>{"1 of the 2 reflectors lie beside the lines of the scan "
                                     "(which hear x -28.4 to 28.7 mm about their origins): they "
                                     "add no echo. More lines (line 11) or a narrower phantom "
                                     "take them in."});

  // An empty set gives exactly this one warning.
  EXPECT_EQ(scattererWarnings(Scatterers{}, run.probe, run.space),
            std::vector<std::string>{
                "The scatterer file holds no reflector: every RF line will be silent."});
}

TEST(MediumWarnings, MissingMapFocusBeyondTheImageAndUnknownWindows) {
  Records run;
  // The third argument tells whether a nonlinear map is given. Without one, the check warns that
  // the parameter is 0 everywhere.
  EXPECT_TRUE(mediumWarnings(run.probe, run.space, true).empty());
  EXPECT_TRUE(mentions(mediumWarnings(run.probe, run.space, false),
                       "the nonlinear parameter is 0 everywhere"));
  // A focus at 80 mm is past the 60 mm z maximum. "hann" and "Rect" are not recognised names,
  // unlike "Hanning" and "Hamming", so three warnings come out in this order.
  run.probe.transmitFocusZ = 80e-3f;
  run.probe.transmitWindowName = "hann";
  run.probe.apodizationRxName = "Rect";
  const std::vector<std::string> warnings = mediumWarnings(run.probe, run.space, true);
  ASSERT_EQ(warnings.size(), 3u);
  EXPECT_EQ(warnings[0].rfind("The transmit focus (80.0 mm, line 6) lies beyond z maximum", 0), 0u);
  EXPECT_EQ(warnings[1].rfind("The pulse window \"hann\" (line 17)", 0), 0u);
  EXPECT_EQ(warnings[2].rfind("The apodization \"Rect\" (line 22)", 0), 0u);
}

} // namespace
} // namespace echo
