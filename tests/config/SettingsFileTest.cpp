/*
 * Checks readSettingsFile and writeSettingsFile with files in a temporary directory. The reader
 * takes 43 lines in a fixed order, each a value followed by a colon and a label, converts file
 * units (micrometres, millimetres, MHz, kPa) to SI in Probe, Space and SimulationOptions, and may
 * read an optional five-line phased-array block after them. It reports each bad value with the
 * file line number and the expected label, reports a short file once, and then returns
 * kInvalidSettings. The writer produces the canonical text in fieldFilesPath/save_settings.txt,
 * and reading that text back restores the values.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// A settings file as a user writes it: short values, one per line.
std::vector<std::string> handWrittenLines() {
  // Entries are 0-based slots that later tests replace by index: 10 is the line count, 16 the
  // transmit window, 22 the x discretisation, 35 the image name, 37 the path, and 38 to 40 the
  // tool, scan-type and reconstruction choices.
  return {"300 :Pitch [microm]",
          "50 :Kerf [microm]",
          "5 :Height [mm]",
          "1 :Transmit focus x [mm]",
          "2 :Transmit_focus y [mm]",
          "30 :Transmit focus z [mm]",
          "25 :Elevation focus [mm]",
          "1540 :speed of sound [m/s]",
          "1000 :density [m3]",
          "64 :Number of transmitted elements",
          "128 :Number of lines",
          "3.5 :fundamental frequency[MHz]",
          "40 :Sampling frequency[MHz]",
          "2 :Number of cycles",
          "0.25 :Delayed transmitted phase",
          "90 :Transmitted phase",
          "hann :Windows function transmitted",
          "500 :Intial pressure [kPa]",
          "0.5 :Attenuation reference [dB/cm/Mhz]",
          "1.1 :Gamma coefficient",
          "hamming :Apodization in transmission",
          "rect :Apodization in reception",
          "128 :Discretisation in X dimension",
          "16 :Discretisation in Y dimension",
          "200 :Discretisation in Z dimension",
          "256 :Discretisation in T dimension",
          "0.1 :dz discreatisation in GASM[mm]",
          "20 :x maximum[mm]",
          "5 :y maximim[mm]",
          "1 :z minimum[mm]",
          "60 :z maximum[mm]",
          "1 :Do nonlinear propagation",
          "0 :Do one way field",
          "1 :Save all the field computed",
          "0 :Save prebeamformed image",
          "phantom :image filename",
          "field :field filename",
          "./fields :path of field files",
          "1 :Used nonlinear propagation tools (0:GASM, 1:SVEA)",
          "0 :Scan type (0:Linear, 1:sectorial, 2:Phased array)",
          "1 :Reconstruction method (0:spatial impulse response, 1:D&S)",
          "40 :Sectorial radius [mm]",
          "45 :Angle range for phased array scanning (degree)"};
}

// Every entry gets a newline, so an entry that itself contains one adds a line to the file.
std::string joined(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line + "\n";
  }
  return text;
}

struct Settings {
  Probe probe;
  Space space;
  SimulationOptions options;
  // Holds the reader's code; it is -1 only until read stores one.
  ErrorCode result = -1;
  std::string output; // what the reader printed
};

class SettingsFileTest : public ::testing::Test {
protected:
  // Reads `text` as a settings file into records whose fields are preset to
  // values the reader must overwrite or keep.
  Settings read(const std::string& text) {
    const std::string name = dir_.file("save_settings.txt");
    // Written in binary so the newlines reach the file exactly as given.
    std::ofstream(name, std::ios::binary) << text;
    Settings s;
    // These angle, plane-wave and storage fields are preset to values a 43-line file must leave
    // alone or reset, so the tests can tell which fields the reader touched.
    s.probe.angleStart = 0.25f;
    s.probe.angleEnd = 0.5f;
    s.probe.angleStep = 0.125f;
    s.probe.planeWave = true;
    s.options.storeFullField = true;
    s.options.storeReducedField = true;
    ::testing::internal::CaptureStdout();
    s.result = readSettingsFile(name, s.probe, s.space, s.options);
    // The output is captured so each test can compare the reports word for word.
    s.output = ::testing::internal::GetCapturedStdout();
    return s;
  }
  // The same path read writes to, used to build the expected report texts.
  std::string fileName() const { return dir_.file("save_settings.txt"); }

  testing::TempDir dir_;
};

TEST_F(SettingsFileTest, ReadsEveryLineWithItsUnit) {
  const Settings s = read(joined(handWrittenLines()));
  ASSERT_EQ(s.result, kSuccess);
  EXPECT_EQ(s.output, "");
  const Probe& p = s.probe;
  // Products in single precision with the factors of the file's units.
  EXPECT_EQ(p.pitch, 300.0f * 1e-6f);
  EXPECT_EQ(p.kerf, 50.0f * 1e-6f);
  // Derived rather than read: 300e-6 minus 50e-6 in float.
  EXPECT_EQ(p.elementWidth, p.pitch - p.kerf);
  EXPECT_EQ(p.height, 5.0f * 0.001f);
  EXPECT_EQ(p.transmitFocusX, 0.001f);
  EXPECT_EQ(p.transmitFocusY, 2.0f * 0.001f);
  EXPECT_EQ(p.transmitFocusZ, 30.0f * 0.001f);
  EXPECT_EQ(p.elevationFocus, 25.0f * 0.001f);
  EXPECT_EQ(p.soundSpeed, 1540.0f);
  EXPECT_EQ(p.density, 1000.0f);
  EXPECT_EQ(p.nbActiveElements, 64);
  // The file has no line for the total, so the element count comes from the transmitted-elements
  // line as well.
  EXPECT_EQ(p.nbElements, 64);
  EXPECT_EQ(p.nbLines, 128);
  EXPECT_EQ(p.centralFrequency, 3.5f * 1e6f);
  EXPECT_EQ(p.samplingFrequency, 40.0f * 1e6f);
  EXPECT_EQ(p.nbCycles, 2.0f);
  EXPECT_EQ(p.delayedTransmittedPhase, 0.25f);
  EXPECT_EQ(p.transmittedPhase, 90.0f);
  EXPECT_EQ(p.transmitWindowName, "hann");
  // 500 kPa times 1000 gives 500000 Pa.
  EXPECT_EQ(p.initialPressure, 500000.0f);
  EXPECT_EQ(p.attenuationReference, 0.5f);
  EXPECT_EQ(p.gammaCoefficient, 1.1f);
  EXPECT_EQ(p.apodizationTxName, "hamming");
  EXPECT_EQ(p.apodizationRxName, "rect");
  EXPECT_EQ(s.space.nbX, 128);
  EXPECT_EQ(s.space.nbY, 16);
  EXPECT_EQ(s.space.nbZ, 200);
  EXPECT_EQ(s.space.nbT, 256);
  EXPECT_EQ(s.space.dz, 0.1f * 0.001f);
  EXPECT_EQ(s.space.xMax, 20.0f * 0.001f);
  EXPECT_EQ(s.space.yMax, 5.0f * 0.001f);
  EXPECT_EQ(s.space.zMin, 0.001f);
  EXPECT_EQ(s.space.zMax, 60.0f * 0.001f);
  EXPECT_TRUE(s.options.doNonlinearPropagation);
  EXPECT_FALSE(s.options.doOneWayField);
  EXPECT_TRUE(s.options.saveAllField);
  EXPECT_FALSE(s.options.savePrebeamformed);
  EXPECT_EQ(s.options.imageName, "phantom");
  EXPECT_EQ(s.options.fieldFileName, "field");
  EXPECT_EQ(s.options.fieldFilesPath, "./fields");
  // Tool 1 selects SVEA and clears GASM; scan type 0 sets neither sectorial nor phased;
  // reconstruction 1 selects delay and sum.
  EXPECT_TRUE(s.options.useSvea);
  EXPECT_FALSE(s.options.useGasm);
  EXPECT_FALSE(p.sectorialScan);
  EXPECT_FALSE(p.phasedArrayScan);
  EXPECT_TRUE(s.options.reconstructionDas);
  EXPECT_EQ(p.sectorialRadius, 40.0f * 0.001f);
  EXPECT_EQ(p.phasedArrayAngle, 45.0f);
  // Set by the reader whatever the file holds.
  EXPECT_FALSE(s.options.storeFullField);
  EXPECT_FALSE(s.options.storeReducedField);
  // A 43-line file has no phased-array block: plane wave off, angles untouched.
  EXPECT_FALSE(p.planeWave);
  EXPECT_EQ(p.angleStart, 0.25f);
  EXPECT_EQ(p.angleEnd, 0.5f);
  EXPECT_EQ(p.angleStep, 0.125f);
}

// Each altered slot shows one rule of the line reader; phasedArrayAngle still being 45 at the end
// shows that the slots stayed in step.
TEST_F(SettingsFileTest, LineShapesOfHandWrittenFiles) {
  std::vector<std::string> lines = handWrittenLines();
  lines[37] = "/data/my field files/run 2 :path of field files"; // blanks kept in the path
  lines[16] = "hann window :Windows function transmitted";       // only the first word
  lines[20] = "hamming\n:Apodization in transmission";           // colon on the next line
  lines[10] = "\n\n128 :Number of lines";                        // empty lines before a value
  lines[22] = "  \t128:Discretisation in X dimension";           // leading blanks, no blank
  const Settings s = read(joined(lines));
  ASSERT_EQ(s.result, kSuccess);
  EXPECT_EQ(s.output, "");
  // The path keeps its inner blanks and loses the blank before the colon.
  EXPECT_EQ(s.options.fieldFilesPath, "/data/my field files/run 2");
  // Other text fields keep only their first word.
  EXPECT_EQ(s.probe.transmitWindowName, "hann");
  EXPECT_EQ(s.probe.apodizationTxName, "hamming");
  EXPECT_EQ(s.probe.apodizationRxName, "rect");
  // Empty lines before a value are skipped without taking a slot.
  EXPECT_EQ(s.probe.nbLines, 128);
  EXPECT_EQ(s.space.nbX, 128);
  EXPECT_EQ(s.probe.phasedArrayAngle, 45.0f);
}

TEST_F(SettingsFileTest, WordWithoutItsColonLosesTheNextLine) {
  std::vector<std::string> lines = handWrittenLines();
  lines[16] = "hann"; // the colon search swallows line 18, so every later field shifts by one
  const Settings s = read(joined(lines));
  ASSERT_EQ(s.result, kInvalidSettings);
  // Each report names the line of the file, the label of the value expected
  // there and what it needs, which shows where the lines slipped.
  const std::string prefix = "Settings file " + fileName() + ": line ";
  EXPECT_EQ(s.output, prefix + "21 (Gamma coefficient) holds \"hamming\"; a number is needed\n" +
                          prefix +
                          "27 (Discretisation in T dimension) holds \"0.1\"; a whole number is "
                          "needed\n" +
                          prefix +
                          "36 (Save prebeamformed image) holds \"phantom\"; a whole number is "
                          "needed\n" +
                          prefix +
                          "42 (Reconstruction method (0:spatial impulse response, 1:D&S)) holds "
                          "40; 0 (spatial impulse response) or 1 (delay and sum) is needed\n" +
                          "Settings file " + fileName() +
                          " ends after 42 of its 43 lines; every line holds a value followed by "
                          "\" :\" and its label\n");
  // The window keeps its word even though the colon turned up only on a later line.
  EXPECT_EQ(s.probe.transmitWindowName, "hann");
  EXPECT_EQ(s.probe.initialPressure, 0.5f * 1000.0f); // the attenuation line
  EXPECT_EQ(s.probe.attenuationReference, 1.1f);      // the gamma line
  EXPECT_EQ(s.probe.gammaCoefficient, 0.0f);          // "hamming"
  EXPECT_EQ(s.probe.apodizationRxName, "128");
  EXPECT_EQ(s.probe.phasedArrayAngle, 0.0f); // nothing left for line 43
}

// Other values map to the default as the format says, and the file is refused
// with each such line named.
TEST_F(SettingsFileTest, ChoiceLinesMapAnyOtherValueToTheDefaultAndAreRefused) {
  // Tool 1 is SVEA and anything else GASM; scan 1 is sectorial, 2 phased and anything else
  // neither; reconstruction 1 is delay and sum and anything else not. Each value outside the
  // accepted choices costs one report: tool 2 and reconstruction 2 make two, and 3, 3, -1 make
  // three.
  struct Case {
    int tool, scan, reconstruction;
    bool svea, sectorial, phased, das;
    int refusedLines;
  };
  const Case cases[] = {
      {0, 0, 0, false, false, false, false, 0},  {1, 1, 1, true, true, false, true, 0},
      {0, 2, 0, false, false, true, false, 0},   {2, 2, 2, false, false, true, false, 2},
      {3, 3, -1, false, false, false, false, 3}, {-1, -1, 1, false, false, false, true, 2}};
  for (const Case& c : cases) {
    // Names the three values in any failure message.
    SCOPED_TRACE(std::to_string(c.tool) + " " + std::to_string(c.scan) + " " +
                 std::to_string(c.reconstruction));
    std::vector<std::string> lines = handWrittenLines();
    // These shortened labels are still accepted, so the label text is not compared with the slot's
    // label.
    lines[38] = std::to_string(c.tool) + " :tool";
    lines[39] = std::to_string(c.scan) + " :scan";
    lines[40] = std::to_string(c.reconstruction) + " :reconstruction";
    const Settings s = read(joined(lines));
    EXPECT_EQ(s.options.useSvea, c.svea);
    EXPECT_EQ(s.options.useGasm, !c.svea);
    EXPECT_EQ(s.probe.sectorialScan, c.sectorial);
    EXPECT_EQ(s.probe.phasedArrayScan, c.phased);
    EXPECT_EQ(s.options.reconstructionDas, c.das);
    EXPECT_EQ(s.result, c.refusedLines == 0 ? kSuccess : kInvalidSettings);
    std::size_t reports = 0;
    // Counts reports by their closing words, one for each refused line.
    for (std::size_t at = s.output.find(" is needed\n"); at != std::string::npos;
         at = s.output.find(" is needed\n", at + 1)) {
      ++reports;
    }
    EXPECT_EQ(reports, static_cast<std::size_t>(c.refusedLines)) << s.output;
  }
}

TEST_F(SettingsFileTest, OptionalPhasedArrayBlock) {
  struct Case {
    std::string marker;
    std::string planeWave;
    bool phased, plane, anglesRead;
  };
  const Case cases[] = {
      {"1", "1", true, true, true},   // steered plane waves
      {"0", "1", false, true, true},  // block present, not a phased-array scan
      {"1", "0", true, false, true},  // steered focused beams
      {"2", "1", true, false, false}, // marker 2: no block, line 40 keeps its scan type
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    std::vector<std::string> lines = handWrittenLines();
    // Scan type 2 alone means a phased scan, so marker 0 turning it off shows that the block wins.
    lines[39] = "2 :Scan type";
    for (const std::string& extra :
         {c.marker + " :phased", std::string("-0.5 :start"), std::string("0.5 :end"),
          std::string("0.0625 :step"), c.planeWave + " :plane wave"}) {
      lines.push_back(extra);
    }
    const Settings s = read(joined(lines));
    EXPECT_EQ(s.output, "");
    EXPECT_EQ(s.probe.phasedArrayScan, c.phased);
    EXPECT_EQ(s.probe.planeWave, c.plane);
    EXPECT_EQ(s.probe.angleStart, c.anglesRead ? -0.5f : 0.25f);
    // The preset end is also 0.5, so this check cannot tell whether the end angle was read.
    EXPECT_EQ(s.probe.angleEnd, c.anglesRead ? 0.5f : 0.5f);
    EXPECT_EQ(s.probe.angleStep, c.anglesRead ? 0.0625f : 0.125f);
  }
}

// A number must fill its word: trailing letters, a decimal in a whole-number field and a value too
// large for its field are refused. An exponent, a plus sign, words after a blank, or a colon right
// after the digits are accepted. A flag other than 0 or 1 is refused as well.
TEST_F(SettingsFileTest, ValuesThatAreNotWholeNumbersAreRefusedAndLeftAtZero) {
  struct Case {
    std::size_t index; // 0-based settings line
    std::string text;
    std::string report; // after "line "; empty when the value is accepted
  };
  const Case cases[] = {
      {7, "15x40 :speed of sound [m/s]",
       "8 (speed of sound [m/s]) holds \"15x40\"; a number is needed"},
      {7, "1540m/s :speed of sound [m/s]",
       "8 (speed of sound [m/s]) holds \"1540m/s\"; a number is needed"},
      {7, "\n:speed of sound [m/s]", // an empty line first: the report names line 9 of the file
       "9 (speed of sound [m/s]) holds no value; a number is needed"},
      {22, "abc :Discretisation in X dimension",
       "23 (Discretisation in X dimension) holds \"abc\"; a whole number is needed"},
      {9, "64.5 :Number of transmitted elements",
       "10 (Number of transmitted elements) holds \"64.5\"; a whole number is needed"},
      {10, "99999999999 :Number of lines",
       "11 (Number of lines) holds \"99999999999\"; a whole number is needed"},
      {31, "yes :Do nonlinear propagation",
       "32 (Do nonlinear propagation) holds \"yes\"; a whole number is needed"},
      {31, "2 :Do nonlinear propagation",
       "32 (Do nonlinear propagation) holds 2; 0 or 1 is needed"},
      // Forms a number may take, and words after the value, are accepted.
      {7, "1.54e3 speed :speed of sound [m/s]", ""},
      {7, "1540:speed of sound [m/s]", ""},
      {7, "+1540 :speed of sound [m/s]", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> lines = handWrittenLines();
    // Each case replaces one slot of an otherwise valid file.
    lines[c.index] = c.text;
    const Settings s = read(joined(lines));
    if (c.report.empty()) {
      EXPECT_EQ(s.result, kSuccess);
      EXPECT_EQ(s.output, "");
      // Every accepted case is on the speed slot, so each one must come out as 1540.
      EXPECT_EQ(s.probe.soundSpeed, 1540.0f);
    } else {
      EXPECT_EQ(s.result, kInvalidSettings);
      EXPECT_EQ(s.output, "Settings file " + fileName() + ": line " + c.report + "\n");
    }
  }
  std::vector<std::string> lines = handWrittenLines();
  lines[22] = "abc :Discretisation in X dimension";
  lines[35] = ":image filename"; // no word: the colon is taken as the name
  const Settings s = read(joined(lines));
  // A refused value leaves its field at 0, and reading goes on with the next line.
  EXPECT_EQ(s.space.nbX, 0);
  EXPECT_EQ(s.space.nbY, 16);
  // The name is the first blank-delimited word, here the colon together with the label's first
  // word.
  EXPECT_EQ(s.options.imageName, ":image");

  // A silent read refuses the same file without a word.
  Settings quiet;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(
      readSettingsFile(fileName(), quiet.probe, quiet.space, quiet.options, SettingsReport::silent),
      kInvalidSettings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(SettingsFileTest, ShortFileIsReportedOnce) {
  std::vector<std::string> lines = handWrittenLines();
  // Keeps the first 20 lines, ending with the gamma line.
  lines.resize(20);
  Settings s = read(joined(lines));
  const std::string advice = "; every line holds a value followed by \" :\" and its label\n";
  EXPECT_EQ(s.result, kInvalidSettings);
  EXPECT_EQ(s.output, "Settings file " + fileName() + " ends after 20 of its 43 lines" + advice);
  EXPECT_EQ(s.probe.gammaCoefficient, 1.1f);
  // Slots from 21 on were never reached, so their fields keep their defaults.
  EXPECT_EQ(s.probe.apodizationTxName, "");
  EXPECT_EQ(s.space.nbX, 0);
  EXPECT_EQ(s.options.fieldFilesPath, "");
  EXPECT_EQ(s.probe.phasedArrayAngle, 0.0f);
  // Plane wave is cleared even by a short file.
  EXPECT_FALSE(s.probe.planeWave);

  // A block cut after its first angle.
  lines = handWrittenLines();
  // A block marker raises the expected count from 43 to 48, so a file stopping after the start
  // angle has 45 of them.
  lines.push_back("1 :phased");
  lines.push_back("-0.5 :start");
  s = read(joined(lines));
  EXPECT_EQ(s.result, kInvalidSettings);
  EXPECT_EQ(s.output, "Settings file " + fileName() + " ends after 45 of its 48 lines" + advice);
  EXPECT_EQ(s.probe.angleStart, -0.5f);
  // The end angle never came, so it keeps its default of 0.
  EXPECT_EQ(s.probe.angleEnd, 0.0f);
  EXPECT_FALSE(s.probe.planeWave);

  // An empty file gets the same single report, with 0 lines.
  s = read("");
  EXPECT_EQ(s.output, "Settings file " + fileName() + " ends after 0 of its 43 lines" + advice);
}

// Both the 600-character name and the 601-character path keep their first 511 characters, and the
// blank inside the path does not end it.
TEST_F(SettingsFileTest, NamesAndPathAreCutTo511Characters) {
  std::vector<std::string> lines = handWrittenLines();
  const std::string longWord(600, 'w');
  const std::string longPath = "/" + std::string(300, 'p') + " " + std::string(300, 'q');
  lines[35] = longWord + " :image filename";
  lines[37] = longPath + " :path of field files";
  const Settings s = read(joined(lines));
  EXPECT_EQ(s.output, "");
  EXPECT_EQ(s.options.imageName, longWord.substr(0, 511));
  EXPECT_EQ(s.options.fieldFilesPath, longPath.substr(0, 511));
  EXPECT_EQ(s.options.useSvea, true); // the lines after the path are still read
}

TEST_F(SettingsFileTest, MissingFileIsRefused) {
  Probe probe;
  Space space;
  SimulationOptions options;
  ::testing::internal::CaptureStdout();
  // A file that cannot be opened returns kSettingsFileError without printing anything; in the
  // handler tests the open failure text comes from handlePathOption.
  EXPECT_EQ(readSettingsFile(dir_.file("absent.txt"), probe, space, options), kSettingsFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

// Field values whose products with the unit factors are exact in double.
void setExactValues(Probe& p, Space& s, SimulationOptions& o) {
  // Binary fractions that convert to mm or micrometres exactly, so the expected text can be
  // written out; where more than six decimals are needed, "%f" rounds, as 61.03515625 micrometres
  // prints as 61.035156 and 0.9765625 mm as 0.976562.
  p.pitch = 0.000244140625f; // 2^-12 m
  p.kerf = 0.00006103515625f;
  p.height = 0.00390625f;
  p.transmitFocusX = -0.0078125f;
  p.transmitFocusY = 0.0f;
  p.transmitFocusZ = 0.03125f;
  p.elevationFocus = 0.015625f;
  p.soundSpeed = 1540.0f;
  p.density = 1000.0f;
  p.nbActiveElements = 64;
  p.nbLines = 3;
  p.centralFrequency = 3.5e6f;
  p.samplingFrequency = 40e6f;
  p.nbCycles = 2.0f;
  p.delayedTransmittedPhase = 0.25f;
  p.transmittedPhase = 90.0f;
  p.transmitWindowName = "hann";
  p.initialPressure = 500000.0f;
  p.attenuationReference = 0.5f;
  p.gammaCoefficient = 1.25f;
  p.apodizationTxName = "hamming";
  p.apodizationRxName = "rect";
  s.nbX = 128;
  s.nbY = 16;
  s.nbZ = 200;
  s.nbT = 256;
  s.dz = 0.00048828125f;
  s.xMax = 0.0625f;
  s.yMax = 0.0078125f;
  s.zMin = 0.0009765625f;
  s.zMax = 0.0625f;
  o.doNonlinearPropagation = true;
  o.doOneWayField = false;
  o.saveAllField = true;
  o.savePrebeamformed = false;
  o.imageName = "phantom";
  o.fieldFileName = "field";
  o.useSvea = true;
  o.useGasm = false;
  p.sectorialScan = false;
  // Written out as scan type 2.
  p.phasedArrayScan = true;
  o.reconstructionDas = true;
  p.sectorialRadius = 0.046875f;
  p.phasedArrayAngle = 45.0f;
}

TEST_F(SettingsFileTest, WriterProducesTheCanonicalText) {
  Probe probe;
  Space space;
  SimulationOptions options;
  setExactValues(probe, space, options);
  // The blank in the directory name shows that the path line is written as it stands.
  const std::string directory = dir_.file("run 1");
  std::filesystem::create_directory(directory);
  options.fieldFilesPath = directory;
  // The writer places save_settings.txt inside fieldFilesPath.
  ASSERT_EQ(writeSettingsFile(probe, space, options), kSuccess);
  std::ifstream file(directory + "/save_settings.txt", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  // Real values are written with six decimals, and whole numbers and flags as digits; only the 43
  // lines are written, with no phased-array block even for this phased-array scan.
  EXPECT_EQ(text.str(), "244.140625 :Pitch [microm]\n"
                        "61.035156 :Kerf [microm]\n"
                        "3.906250 :Height [mm]\n"
                        "-7.812500 :Transmit focus x [mm]\n"
                        "0.000000 :Transmit_focus y [mm]\n"
                        "31.250000 :Transmit focus z [mm]\n"
                        "15.625000 :Elevation focus [mm]\n"
                        "1540.000000 :speed of sound [m/s]\n"
                        "1000.000000 :density [m3]\n"
                        "64 :Number of transmitted elements\n"
                        "3 :Number of lines\n"
                        "3.500000 :fundamental frequency[MHz]\n"
                        "40.000000 :Sampling frequency[MHz]\n"
                        "2.000000 :Number of cycles\n"
                        "0.250000 :Delayed transmitted phase\n"
                        "90.000000 :Transmitted phase\n"
                        "hann :Windows function transmitted\n"
                        "500.000000 :Intial pressure [kPa]\n"
                        "0.500000 :Attenuation reference [dB/cm/Mhz]\n"
                        "1.250000 :Gamma coefficient\n"
                        "hamming :Apodization in transmission\n"
                        "rect :Apodization in reception\n"
                        "128 :Discretisation in X dimension\n"
                        "16 :Discretisation in Y dimension\n"
                        "200 :Discretisation in Z dimension\n"
                        "256 :Discretisation in T dimension\n"
                        "0.488281 :dz discreatisation in GASM[mm]\n"
                        "62.500000 :x maximum[mm]\n"
                        "7.812500 :y maximim[mm]\n"
                        "0.976562 :z minimum[mm]\n"
                        "62.500000 :z maximum[mm]\n"
                        "1 :Do nonlinear propagation\n"
                        "0 :Do one way field\n"
                        "1 :Save all the field computed\n"
                        "0 :Save prebeamformed image\n"
                        "phantom :image filename\n"
                        "field :field filename\n" +
                            directory +
                            " :path of field files\n"
                            "1 :Used nonlinear propagation tools (0:GASM, 1:SVEA)\n"
                            "2 :Scan type (0:Linear, 1:sectorial, 2:Phased array)\n"
                            "1 :Reconstruction method (0:spatial impulse response, 1:D&S)\n"
                            "46.875000 :Sectorial radius [mm]\n"
                            "45.000000 :Angle range for phased array scanning (degree)\n");

  // Reading it back gives the same values, up to the six decimals of "%f".
  Settings back = read(text.str());
  // The written text must read back without a single report.
  ASSERT_EQ(back.result, kSuccess);
  EXPECT_EQ(back.output, "");
  // Compared to float precision, since the round trip passes through six decimals of the file
  // units.
  EXPECT_FLOAT_EQ(back.probe.pitch, probe.pitch);
  EXPECT_FLOAT_EQ(back.probe.kerf, probe.kerf);
  EXPECT_FLOAT_EQ(back.probe.height, probe.height);
  EXPECT_FLOAT_EQ(back.probe.transmitFocusX, probe.transmitFocusX);
  EXPECT_FLOAT_EQ(back.probe.transmitFocusZ, probe.transmitFocusZ);
  EXPECT_FLOAT_EQ(back.probe.elevationFocus, probe.elevationFocus);
  EXPECT_EQ(back.probe.nbActiveElements, probe.nbActiveElements);
  EXPECT_EQ(back.probe.nbLines, probe.nbLines);
  EXPECT_FLOAT_EQ(back.probe.centralFrequency, probe.centralFrequency);
  EXPECT_FLOAT_EQ(back.probe.samplingFrequency, probe.samplingFrequency);
  EXPECT_FLOAT_EQ(back.probe.initialPressure, probe.initialPressure);
  EXPECT_EQ(back.probe.transmitWindowName, probe.transmitWindowName);
  EXPECT_EQ(back.space.nbZ, space.nbZ);
  // Half a unit of the sixth decimal of a millimetre.
  EXPECT_NEAR(back.space.dz, space.dz, 6e-10);
  EXPECT_NEAR(back.space.zMin, space.zMin, 6e-10);
  EXPECT_FLOAT_EQ(back.space.zMax, space.zMax);
  // The path comes back whole, blank included.
  EXPECT_EQ(back.options.fieldFilesPath, directory);
  EXPECT_EQ(back.options.useSvea, true);
  EXPECT_EQ(back.probe.phasedArrayScan, true);
  EXPECT_EQ(back.options.reconstructionDas, true);
  EXPECT_FLOAT_EQ(back.probe.sectorialRadius, probe.sectorialRadius);
}

TEST_F(SettingsFileTest, WriterRefusesAMissingDirectory) {
  Probe probe;
  Space space;
  SimulationOptions options;
  options.fieldFilesPath = dir_.file("absent");
  // A missing output directory makes the writer return kSettingsFileError.
  EXPECT_EQ(writeSettingsFile(probe, space, options), kSettingsFileError);
}

} // namespace
} // namespace echo
