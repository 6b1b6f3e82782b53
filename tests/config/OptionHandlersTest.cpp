/*
 * Checks the command-line handlers, each of which scans the whole argument list for its own option
 * and applies the value: --debug sets a MessageLog level, --image_name sets the image name, --path
 * reads a settings file into probe, space and options, and --signal_TX loads a binary signal file.
 * Matching is exact and case-sensitive, occurrences are applied in order so the last one stands,
 * and an option with nothing after it is refused with kInvalidSettings and a printed message.
 * buildFileNames then derives per-line file paths from the options. File-based tests write their
 * inputs into a fresh temporary directory.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/MessageLog.h"
#include "config/OptionHandlers.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "propagation/PressureField.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// A command line as the process receives it, program name first.
struct CommandLine {
  // Owns the strings that argv points into.
  std::vector<std::string> words;
  // These pointers stay valid only while words is unchanged; a copy of a CommandLine would still
  // point into the original's strings.
  std::vector<const char*> argv;
  // argv is filled only after words is complete, so each pointer refers to a string that no longer
  // moves.
  CommandLine(std::initializer_list<std::string> list) : words(list) {
    for (const std::string& w : words) {
      argv.push_back(w.c_str());
    }
  }
  int argc() const { return static_cast<int>(argv.size()); }
  const char* const* data() const { return argv.data(); }
};

// The log is preset to 7 so an option that is never applied leaves a visible 7; values are parsed
// as strtol parses them, so " 4" gives 4, "3x" gives 3 and "two" gives 0.
TEST(HandleDebugOption, EveryExactOccurrenceFromTheProgramNameOnSetsTheLevel) {
  struct Case {
    const char* what;
    CommandLine line;
    std::int32_t level;
  };
  const Case cases[] = {
      {"absent", {"echosim", "--path", "a"}, 7},
      {"once", {"echosim", "--debug", "3"}, 3},
      {"twice: the second stands", {"echosim", "--debug", "3", "--debug", "1"}, 1},
      {"capitals are another option", {"echosim", "--debug", "4", "--DEBUG", "0"}, 4},
      {"the program name is compared too", {"--debug", "5"}, 5},
      {"negative level silences the log", {"echosim", "--debug", "-1"}, -1},
      {"no arguments at all", {}, 7},
      // Values read as strtol reads them, as the grid program's --debug is.
      {"digits then letters", {"echosim", "--debug", "3x"}, 3},
      {"no digits", {"echosim", "--debug", "two"}, 0},
      {"blanks before the digits", {"echosim", "--debug", " 4"}, 4},
  };
  for (const Case& c : cases) {
    MessageLog log;
    log.setLevel(7);
    // The handler succeeds in every case here, including unreadable values, which only set the
    // level to what the parse returns.
    EXPECT_EQ(handleDebugOption(c.line.argc(), c.line.data(), log), kSuccess) << c.what;
    EXPECT_EQ(log.getLevel(), c.level) << c.what;
  }
}

// A --debug with no word after it is the one refusal this handler makes, and its message names the
// option.
TEST(HandleDebugOption, MissingValueIsRefusedWithItsOptionNamed) {
  const CommandLine line{"echosim", "--debug"};
  MessageLog log;
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(handleDebugOption(line.argc(), line.data(), log), kInvalidSettings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Missing value for option --debug\n");
}

// Only exact --image_name matches: the word after --Image_name is skipped and the last exact value
// stands; a 600-character name keeps its first 511 characters.
TEST(HandleImageNameOption, LastValueStandsCutTo511CharactersAndAMissingValueIsRefused) {
  SimulationOptions options;
  const CommandLine twice{"echosim", "--image_name", "first",       "--Image_name",
                          "x",       "--image_name", "second image"};
  EXPECT_EQ(handleImageNameOption(twice.argc(), twice.data(), options), kSuccess);
  EXPECT_EQ(options.imageName, "second image");

  const std::string longName(600, 'n');
  const CommandLine longLine{"echosim", "--image_name", longName};
  EXPECT_EQ(handleImageNameOption(longLine.argc(), longLine.data(), options), kSuccess);
  EXPECT_EQ(options.imageName, longName.substr(0, 511));

  const CommandLine missing{"echosim", "--image_name"};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(handleImageNameOption(missing.argc(), missing.data(), options), kInvalidSettings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Missing value for option --image_name\n");
}

// Files of one test in a fresh directory, removed afterwards.
class OptionFiles : public ::testing::Test {
protected:
  // Names a file inside this test's own temporary directory.
  std::string path(const char* name) const { return dir_.file(name); }

  // A complete settings file; pitch in micrometres, dz in millimetres.
  std::string writeSettings(const char* name, double pitch, double dz, int nbX) const {
    // Writes a complete 43-line settings file in the reader's order, varying only the pitch in
    // micrometres, dz in millimetres and the x discretisation; an nbX of 1 gives a file that is
    // read but then refused by the handler.
    const std::string file = path(name);
    std::ofstream out(file);
    // Doubles are streamed with default formatting, so 300 is written as "300" and 0.25 as "0.25".
    out << pitch << " :Pitch [microm]\n50 :Kerf [microm]\n5 :Height [mm]\n"
        << "0 :Transmit focus x [mm]\n0 :Transmit_focus y [mm]\n30 :Transmit focus z [mm]\n"
        << "20 :Elevation focus [mm]\n1540 :speed of sound [m/s]\n1000 :density [m3]\n"
        << "16 :Number of transmitted elements\n32 :Number of lines\n"
        << "3 :fundamental frequency[MHz]\n50 :Sampling frequency[MHz]\n"
        << "2 :Number of cycles\n0 :Delayed transmitted phase\n0 :Transmitted phase\n"
        << "Hanning :Windows function transmitted\n100 :Intial pressure [kPa]\n"
        << "0.5 :Attenuation reference [dB/cm/Mhz]\n1.1 :Gamma coefficient\n"
        << "Rectangular :Apodization in transmission\nRectangular :Apodization in reception\n"
        << nbX << " :Discretisation in X dimension\n4 :Discretisation in Y dimension\n"
        << "100 :Discretisation in Z dimension\n128 :Discretisation in T dimension\n"
        << dz << " :dz discreatisation in GASM[mm]\n5 :x maximum[mm]\n2 :y maximim[mm]\n"
        << "1 :z minimum[mm]\n40 :z maximum[mm]\n1 :Do nonlinear propagation\n"
        << "0 :Do one way field\n0 :Save all the field computed\n"
        << "0 :Save prebeamformed image\nimage :image filename\nfield :field filename\n"
        << "fields :path of field files\n0 :Used nonlinear propagation tools (0:GASM, 1:SVEA)\n"
        << "0 :Scan type (0:Linear, 1:sectorial, 2:Phased array)\n"
        << "0 :Reconstruction method (0:spatial impulse response, 1:D&S)\n"
        << "0 :Sectorial radius [mm]\n0 :Angle range for phased array scanning (degree)\n";
    return file;
  }

  // googletest builds a new fixture for each test, so these records and the directory start fresh
  // every time.
  testing::TempDir dir_;
  Probe probe;
  Space space;
  SimulationOptions options;
};

// The capitalised --PATH is skipped, the first and second files are read in turn and the second
// one's values stand: 200 micrometres becomes 200e-6 m and 0.25 mm becomes 0.25e-3 m, with saveDz
// copied from dz.
TEST_F(OptionFiles, PathGivenTwiceReadsBothFilesInOrderAndTheSecondValuesStand) {
  const std::string first = writeSettings("first.txt", 300, 0.1, 16);
  const std::string second = writeSettings("second.txt", 200, 0.25, 16);
  const CommandLine line{"echosim", "--path", first, "--PATH", first, "--path", second};
  ::testing::internal::CaptureStdout();
  const ErrorCode result = handlePathOption(line.argc(), line.data(), probe, space, options);
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // The captured output is attached so a failing read shows what the handler printed.
  ASSERT_EQ(result, kSuccess) << printed;
  EXPECT_FLOAT_EQ(probe.pitch, 200e-6f);
  EXPECT_FLOAT_EQ(space.dz, 0.25e-3f);
  EXPECT_EQ(space.saveDz, space.dz);
  EXPECT_EQ(options.fieldFilesPath, "fields");
}

// Each case starts from new records; a pitch left at 0 shows no settings file was read, while
// 300e-6 shows the invalid file was read before being refused.
TEST_F(OptionFiles, PathOptionFailures) {
  const std::string good = writeSettings("good.txt", 300, 0.1, 16);
  const std::string invalid = writeSettings("invalid.txt", 300, 0.1, 1);
  struct Case {
    const char* what;
    CommandLine line;
    ErrorCode result;
    std::string message; // "?": any report
    float pitch;
  };
  // The unreadable first occurrence stops the scan, so the readable file after it is never read
  // and the pitch stays 0.
  const std::string absent = path("absent.txt");
  const Case cases[] = {
      {"no --path at all", {"echosim", "--debug", "2"}, kMissingSettingsOption, "", 0.0f},
      {"capitals only", {"echosim", "--Path", good}, kMissingSettingsOption, "", 0.0f},
      {"unreadable file stops the scan",
       {"echosim", "--path", absent, "--path", good},
       kSettingsFileError,
       "Error opening the settings files\nCannot open " + absent + ": No such file or directory\n",
       0.0f},
      {"missing value",
       {"echosim", "--path"},
       kInvalidSettings,
       "Missing value for option --path\n",
       0.0f},
      {"values the run cannot use", {"echosim", "--path", invalid}, kInvalidSettings, "?", 300e-6f},
  };
  for (const Case& c : cases) {
    Probe fresh;
    Space freshSpace;
    SimulationOptions freshOptions;
    // The preset shows that whenever no file was read the handler leaves fieldFilesPath at "./".
    freshOptions.fieldFilesPath = "previous";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(handlePathOption(c.line.argc(), c.line.data(), fresh, freshSpace, freshOptions),
              c.result)
        << c.what;
    const std::string printed = ::testing::internal::GetCapturedStdout();
    // "?" accepts any non-empty report, since the exact wording for the invalid file is not pinned
    // here.
    if (c.message != "?") {
      EXPECT_EQ(printed, c.message) << c.what;
    } else {
      EXPECT_FALSE(printed.empty()) << c.what;
    }
    EXPECT_FLOAT_EQ(fresh.pitch, c.pitch) << c.what;
    if (c.pitch == 0.0f) {
      EXPECT_EQ(freshOptions.fieldFilesPath, "./") << c.what;
    }
  }
}

// The probe fields are set before loading; the test checks only what lands in the signal arrays.
TEST_F(OptionFiles, SignalOptionLoadsTheFileAndStopsAtAnUnreadableOne) {
  probe.centralFrequency = 3e6f;
  probe.samplingFrequency = 50e6f;
  probe.soundSpeed = 1540.0f;
  probe.transmitWindowName = "Hanning";
  const std::string signal = path("signal.bin");
  {
    std::ofstream out(signal, std::ios::binary);
    // Writes a 32-bit count of 4 followed by eight floats; the test expects the signal to end with
    // 4 and its harmonic to end with 8.
    const std::int32_t count = 4;
    const float samples[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    out.write(reinterpret_cast<const char*>(&count), sizeof count);
    out.write(reinterpret_cast<const char*>(samples), sizeof samples);
  }
  const CommandLine good{"echosim", "--signal_TX", signal};
  EXPECT_EQ(handleSignalOption(good.argc(), good.data(), probe), kSuccess);
  ASSERT_FALSE(probe.transmitSignal.empty());
  EXPECT_EQ(probe.transmitSignal.back(), 4.0f);
  EXPECT_EQ(probe.transmitSignalHarmonic.back(), 8.0f);

  const CommandLine none{"echosim", "--SIGNAL_TX", "absent.bin"};
  // Capitals do not match, so no file is opened and the call succeeds.
  EXPECT_EQ(handleSignalOption(none.argc(), none.data(), probe), kSuccess);

  const CommandLine bad{"echosim", "--signal_TX", path("absent.bin"), "--signal_TX", signal};
  // Cleared first so an empty signal afterwards proves nothing was loaded from the readable file
  // given later.
  probe.transmitSignal.clear();
  ::testing::internal::CaptureStdout();
  // An unreadable file returns kOpenFileError, prints its open failure reason and ends the scan.
  EXPECT_EQ(handleSignalOption(bad.argc(), bad.data(), probe), kOpenFileError);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "Error opening the transmitted signal file\nCannot open " + path("absent.bin") +
                ": No such file or directory\n");
  EXPECT_TRUE(probe.transmitSignal.empty()) << "the later occurrence is not tried";

  const CommandLine missing{"echosim", "--signal_TX"};
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(handleSignalOption(missing.argc(), missing.data(), probe), kInvalidSettings);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Missing value for option --signal_TX\n");
}

// buildFileNames forms the field and beta file paths inside fieldFilesPath and the image output
// path. Line numbers are padded to three digits and grow past them (1234); a homogeneous map on a
// linear scan uses number 0 for every line, a phased-array scan keeps the line number, and a
// one-way field uses fieldFileName and a plain beta.bin whatever the line. The image path is
// always nlrf_file/<imageName>.nlrf.
TEST(BuildFileNames, FieldAndBetaFilesPerLineAndImageFile) {
  struct Case {
    const char* what;
    bool homogeneous;
    bool phased;
    bool oneWay;
    std::int32_t line;
    const char* field;
    const char* beta;
  };
  const Case cases[] = {
      {"homogeneous linear scan, first line", true, false, false, 0, "out dir/field_000.bin",
       "out dir/beta_000.bin"},
      {"homogeneous linear scan shares file 0", true, false, false, 12, "out dir/field_000.bin",
       "out dir/beta_000.bin"},
      {"homogeneous phased array", true, true, false, 5, "out dir/field_005.bin",
       "out dir/beta_005.bin"},
      {"heterogeneous linear scan", false, false, false, 7, "out dir/field_007.bin",
       "out dir/beta_007.bin"},
      {"heterogeneous, line beyond three digits", false, false, false, 1234,
       "out dir/field_1234.bin", "out dir/beta_1234.bin"},
      {"one-way field, line 0", false, false, true, 0, "out dir/central.bin", "out dir/beta.bin"},
      {"one-way field, line 9", false, true, true, 9, "out dir/central.bin", "out dir/beta.bin"},
  };
  for (const Case& c : cases) {
    Probe probe;
    probe.phasedArrayScan = c.phased;
    SimulationOptions options;
    options.doOneWayField = c.oneWay;
    options.fieldFilesPath = "out dir";
    options.fieldFileName = "central";
    options.imageName = "cyst";
    NonlinearParameter beta;
    // Builds a constant map; the heterogeneous cases change one of its entries.
    beta.defineConstant(4, 4, 1e-3f, 0.04f);
    if (!c.homogeneous) {
      // One differing value is enough for the map not to count as homogeneous.
      beta.betaMap[5] = 5.0f;
    }
    PressureField field;
    ::testing::internal::CaptureStdout();
    buildFileNames(probe, options, beta, field, c.line);
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(field.filePath, c.field) << c.what;
    EXPECT_EQ(beta.betaPlaneFile, c.beta) << c.what;
    EXPECT_EQ(options.nlrfOutputPath, "nlrf_file/cyst.nlrf") << c.what;
  }
}

} // namespace
} // namespace echo
