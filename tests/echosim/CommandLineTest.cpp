/*
 * Runs the echosim program as a separate process in a temporary directory and checks its exit
 * status, its console text and the files it leaves. Each test starts from the settings written by
 * SmallSimulation and a scatterer file with one reflector. It then rewrites one of them or adds
 * options to reach its case. The cases cover the help text, command-line and file refusals,
 * settings lines that fail validation, reuse of a stored pressure field, and the --check summary.
 * A refusal ends with status 255 and must not create the nlrf_file output directory.
 */
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "SmallSimulation.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

namespace fs = std::filesystem;

class EchosimCommandLine : public ::testing::Test {
protected:
  // Each test gets a fresh directory holding save_settings.txt and scat.bin. The scatterer file
  // holds one reflector 10 mm deep; the second list holds depths in metres, as the --check
  // warnings below show.
  void SetUp() override {
    simulation.writeSettings(dir.path().string());
    SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
  }
  ProgramRun run(const std::string& arguments) {
    // The program runs inside the temporary directory, so relative names such as save_settings.txt
    // and scat.bin resolve there.
    return runProgram("echosim", arguments, dir.path().string());
  }
  bool contains(const ProgramRun& r, const std::string& text) {
    return r.output.find(text) != std::string::npos;
  }

  TempDir dir;
  SmallSimulation simulation;
};

TEST_F(EchosimCommandLine, HelpTextNamesTheProgramAndEveryOption) {
  // No argument at all prints the help and succeeds.
  const ProgramRun bare = run("");
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.output.rfind("echosim: ", 0), 0u) << bare.output;
  // Both spellings of the scatterer option and of the sectorial option must appear.
  for (const char* option :
       {"--path",       "--scatterers",   "--scatters",  "--i_line",    "--dest_path",
        "--image_name", "--nonlinearity", "--sectorial", "--sectioral", "--phasedarray",
        "--signal_TX",  "--apod_TX",      "--apod_RX",   "--pas",       "--check",
        "--debug",      "--free_field",   "--threads",   "--help",      "Example:"}) {
    EXPECT_TRUE(contains(bare, option)) << option;
  }
  // --help matches in any case and wins over both a valid option and an unknown one, giving the
  // very same text.
  const ProgramRun help = run("--path save_settings.txt --bogus --HeLp");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output, bare.output);
}

// Each refusal prints its messages and the thrown text, the process result is
// -1, and nothing is computed or created.
TEST_F(EchosimCommandLine, RefusedConstructionsPrintTheirMessage) {
  // A zero-byte file opens, so only its reader can refuse it, and it does so without a system
  // reason.
  std::ofstream(dir.file("empty.bin"), std::ios::binary) << "";
  // The smallest argument set the program accepts; several cases add one fault to it.
  const std::string run0 = "--path save_settings.txt --scatterers scat.bin";
  const struct {
    std::string arguments;
    std::string output;
  } cases[] = {
      {"--scatterers scat.bin", "Path ERROR_FILE_OPEN_SAVE\n"},
      {"--path missing.txt --scatterers scat.bin",
       "Error opening the settings files\nCannot open missing.txt: No such file or "
       "directory\nPath ERROR_FILE_OPEN_SAVE\n"},
      {"--path save_settings.txt --apod_TX none.bin --apod_RX none.bin --scatterers scat.bin",
       "Error opening the selected apodization file in transmission\n"
       "Cannot open none.bin: No such file or directory\n"
       "Error opening the selected apodization file in reception\n"
       "Cannot open none.bin: No such file or directory\n"
       "Apodization ERROR_OPEN_FILE\n"},
      {"--path save_settings.txt", "Scatters ERROR_OPEN_REFLECTOR_FILE\n"},
      {"--path save_settings.txt --scatterers none.bin",
       "Error opening the scatterer files\nCannot open none.bin: No such file or "
       "directory\nScatters ERROR_OPEN_REFLECTOR_FILE\n"},
      {"--path save_settings.txt --scatterers .",
       "Error opening the scatterer files\nCannot open .: Is a directory\nScatters "
       "ERROR_OPEN_REFLECTOR_FILE\n"},
      {run0 + " --signal_TX none.bin",
       "Error opening the transmitted signal file\nCannot open none.bin: No such file or "
       "directory\nsignal_TX ERROR_OPEN_FILE\n"},
      {run0 + " --nonlinearity none.bin",
       "Error opening the nonlinear files\nCannot open none.bin: No such file or "
       "directory\nNonlinearity ERROR_OPEN_BETA_FILE\n"},
      // A file that opens but is short is named by its reader, with no system reason.
      {run0 + " --nonlinearity empty.bin",
       "The nonlinear parameter file empty.bin is truncated\nError opening the nonlinear "
       "files\nNonlinearity ERROR_OPEN_BETA_FILE\n"},
      // The command line is understood as a whole before anything is read.
      {run0 + " --bogus 3", "Unknown option --bogus (see --help)\n"},
      {run0 + " --nonlinarity beta.bin",
       "Unknown option --nonlinarity (did you mean --nonlinearity?)\n"},
      {"--path save_settings.txt scat.bin",
       "Unexpected argument scat.bin (options start with --; see --help)\n"},
      {"--scatterers scat.bin --path", "Missing value for option --path\n"},
      {"--path --scatterers scat.bin", "Missing value for option --path\n"},
      {run0 + " --i_line", "Missing value for option --i_line\n"},
      {run0 + " --i_line abc", "Option --i_line takes a whole number, not abc\n"},
      {run0 + " --sectioral x", "Option --sectioral takes a whole number, not x\n"},
      {run0 + " --threads many", "Option --threads takes a whole number, not many\n"},
      {run0 + " --threads 0", "Option --threads takes a number of threads of at least 1, not 0\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun refused = run(c.arguments);
    EXPECT_EQ(refused.output, c.output) << c.arguments;
    // The -1 that the program returns shows up as 255 in the process status.
    EXPECT_EQ(refused.status, 255) << c.arguments;
    // No refusal gets as far as creating the output directory.
    EXPECT_FALSE(fs::exists(dir.path() / "nlrf_file")) << c.arguments;
  }
}

TEST_F(EchosimCommandLine, UnsoundSettingsAreRefusedWithLineLabelAndSuggestion) {
  const struct {
    int line;
    std::string text;
    std::string message;
  } cases[] = {
      {8, "15x40 :speed of sound [m/s]",
       ": line 8 (speed of sound [m/s]) holds \"15x40\"; a number is needed\n"},
      {13, "12 :Sampling frequency[MHz]",
       "Invalid settings: line 13 (Sampling frequency[MHz]) holds 12; more than 12 (twice the "
       "second harmonic of 3 MHz) is needed, e.g. 24\n"},
      {23, "7 :Discretisation in X dimension",
       "Invalid settings: line 23 (Discretisation in X dimension) holds 7; at least 8 is "
       "needed"},
      {40, "7 :Scan type (0:Linear, 1:sectorial, 2:Phased array)",
       "holds 7; 0 (linear), 1 (sectorial) or 2 (phased array) is needed\n"},
      {41, "3 :Reconstruction method (0:spatial impulse response, 1:D&S)",
       "holds 3; 0 (spatial impulse response) or 1 (delay and sum) is needed\n"},
  };
  for (const auto& c : cases) {
    // Rewritten fresh for each case so that only the line under test differs from the usable
    // settings.
    simulation.writeSettings(dir.path().string());
    std::ifstream in(dir.file("save_settings.txt"));
    std::string text;
    // Counted from 1 to match the settings line numbers that the messages quote.
    int number = 1;
    for (std::string line; std::getline(in, line); ++number) {
      text += (number == c.line ? c.text : line) + "\n";
    }
    in.close();
    // Written back only after the reading stream is closed.
    std::ofstream(dir.file("save_settings.txt")) << text;
    const ProgramRun refused = run("--path save_settings.txt --scatterers scat.bin");
    EXPECT_EQ(refused.status, 255) << c.text;
    // Only a part of each message is matched. Every refusal of a settings value ends with the same
    // code name.
    EXPECT_TRUE(contains(refused, c.message)) << refused.output;
    EXPECT_TRUE(refused.output.ends_with("Settings ERROR_INVALID_VALUE\n")) << refused.output;
  }
}

TEST_F(EchosimCommandLine, LineNumberOutsideTheScanIsRefused) {
  // The scan of these settings has 4 lines, so 5 is one past the end.
  const ProgramRun refused = run("--path save_settings.txt --scatterers scat.bin --i_line 5");
  EXPECT_NE(refused.status, 0);
  EXPECT_TRUE(contains(refused, "from 1 to 4")) << refused.output;
}

TEST_F(EchosimCommandLine, ImageNameIsKeptUnchanged) {
  const ProgramRun named = run("--path save_settings.txt --scatterers scat.bin --image_name "
                               "a%sb --i_line 9");
  EXPECT_EQ(named.output.rfind("Output name : a%sb\n", 0), 0u) << named.output;
}

TEST_F(EchosimCommandLine, BothSpellingsOfTheSectorialOptionSetTheRadius) {
  // The option name matches without regard to case, and its value sets the radius in millimetres.
  for (const char* option : {"--sectorial", "--SECTIORAL", "--sectioral"}) {
    const ProgramRun check = run(
        std::string("--path save_settings.txt --scatterers scat.bin --check ") + option + " 40");
    EXPECT_EQ(check.status, 0) << option << check.output;
    EXPECT_TRUE(contains(check, "Scan: sectorial, 4 lines on a radius of 40.0 mm\n"))
        << option << check.output;
  }
}

// "Do nonlinear propagation = 0" reads the field an earlier run saved: it must
// be there and match the settings, which is checked before any line.
TEST_F(EchosimCommandLine, StoredFieldIsCheckedAgainstTheSettingsBeforeComputing) {
  // Only the first line is computed in each run.
  const std::string line1 = "--path save_settings.txt --scatterers scat.bin --i_line 1";
  simulation.options.doNonlinearPropagation = false;
  simulation.writeSettings(dir.path().string());
  // The message quotes the field file by its full path inside the directory.
  const std::string field = dir.path().string() + "/field_000.bin";
  // With propagation off and no earlier run, the field file is absent, and the run stops before
  // computing any line.
  ProgramRun refused = run(line1);
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(refused.output.rfind("The stored pressure field " + field +
                                     " cannot be used: No such file or directory; with \"Do "
                                     "nonlinear propagation\" (settings line 32) at 0 the run "
                                     "reads the pressure field that an earlier run computed",
                                 0),
            0u)
      << refused.output;
  EXPECT_TRUE(refused.output.ends_with("Field ERROR_STORED_FIELD\n"));
  EXPECT_FALSE(fs::exists(dir.path() / "nlrf_file"));

  // An earlier run at 3 MHz saves the field and its record.
  simulation.options.doNonlinearPropagation = true;
  // saveAllField keeps field_000.bin and its settings record for later runs.
  simulation.options.saveAllField = true;
  simulation.writeSettings(dir.path().string());
  ASSERT_EQ(run(line1).status, 0);
  ASSERT_TRUE(fs::exists(dir.path() / "field_000_settings.txt"));

  simulation.options.doNonlinearPropagation = false;
  simulation.writeSettings(dir.path().string());
  // A separate destination shows that the reused field produced a line of its own.
  const ProgramRun reused = run(line1 + " --dest_path reused");
  EXPECT_EQ(reused.status, 0) << reused.output;
  EXPECT_TRUE(fs::exists(dir.path() / "reused/img_line001.nlrf"));

  // A field propagated on the periodic grid does not stand for a free-field one.
  refused = run(line1 + " --free_field");
  EXPECT_EQ(refused.status, 255);
  // The record stores the free-field setting, which this run changes through the option.
  EXPECT_TRUE(contains(refused, "it was computed with \"0 :free-field propagation (--free_field)\" "
                                "(the option --free_field) and this run has \"1 :free-field "
                                "propagation (--free_field)\""))
      << refused.output;

  // Another frequency: only the record tells.
  simulation.probe.centralFrequency = 3.5e6f;
  simulation.writeSettings(dir.path().string());
  // The grid is unchanged, so only the record can reveal the frequency; the message quotes both
  // settings lines.
  refused = run(line1);
  EXPECT_EQ(refused.status, 255);
  EXPECT_TRUE(contains(refused, "it was computed with \"3.000000 :fundamental frequency[MHz]\" "
                                "(settings line 12) and this run has \"3.500000 :fundamental "
                                "frequency[MHz]\""))
      << refused.output;

  // Another grid: the file itself tells, record or not.
  fs::remove(dir.path() / "field_000_settings.txt");
  simulation.probe.centralFrequency = 3e6f;
  // Going from 41 planes to 21 is caught from the stored file's own size, with the record removed.
  simulation.space.nbZ = 21;
  simulation.writeSettings(dir.path().string());
  refused = run(line1);
  EXPECT_EQ(refused.status, 255);
  EXPECT_TRUE(contains(refused, "its planes are 41 points from 1.000 to 20.000 mm, these settings "
                                "give 21 points from 1.000 to 20.000 mm"))
      << refused.output;
}

TEST_F(EchosimCommandLine, CheckShowsTheRunAndItsWarningsAndComputesNothing) {
  // Two reflectors; the second, 30 mm deep, lies past the 20 mm z maximum and raises a warning.
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f, 1e-3f}, {10e-3f, 30e-3f});
  const ProgramRun check = run("--path save_settings.txt --scatterers scat.bin --check");
  EXPECT_EQ(check.status, 0) << check.output;
  // The summary names the scatterers, the scan, the grid, memory and time estimates, the output
  // path and the warnings before its verdict.
  for (const char* expected :
       {"Scatterers: scat.bin, 2 reflectors, 1 of them inside the medium\n",
        "Scan: linear, 4 lines 0.300 mm apart\n", "Computed: 4 lines, one after the other\n",
        "Field grid Nx x Ny x Nz x Nt = 16 x 8 x 41 x 128:", "Memory per line: about ",
        "Time per line: about ",
        "Output: ./nlrf_file/img_line001.nlrf and the next lines (directory ./nlrf_file, "
        "missing, the run creates it)\n",
        "Warning: No --nonlinearity map",
        "Warning: 1 of the 2 reflectors lie deeper than z "
        "maximum (20.0 mm, line 31), the deepest at 30.0 mm",
        "\nThe run can go.\n"}) {
    EXPECT_TRUE(contains(check, expected)) << expected << "\n" << check.output;
  }
  // --check creates neither the output directory nor the field file.
  EXPECT_FALSE(fs::exists(dir.path() / "nlrf_file"));
  EXPECT_FALSE(fs::exists(dir.path() / "field_000.bin"));

  // Millimetres written for metres: nothing under the lines, and the hint.
  SmallSimulation::writeScatterers(dir.file("mm.bin"), {0.0f, 1.0f}, {10.0f, 15.0f});
  const ProgramRun units = run("--path save_settings.txt --scatterers mm.bin --check");
  EXPECT_EQ(units.status, 0);
  EXPECT_TRUE(contains(units, "None of the 2 reflectors lies under the lines")) << units.output;
  EXPECT_TRUE(contains(units, "values written in millimetres must be divided by 1000"));

  // An unreadable scatterer file is refused under --check as in a full run.
  const ProgramRun cannot = run("--path save_settings.txt --scatterers none.bin --check");
  EXPECT_EQ(cannot.status, 255);
  // A line outside the scan is reported with the range 1 to 4.
  const ProgramRun outside =
      run("--path save_settings.txt --scatterers scat.bin --check --i_line 7");
  EXPECT_NE(outside.status, 0);
  EXPECT_TRUE(
      outside.output.ends_with("Line 7 is outside the scan: --i_line takes a value from 1 to 4\n"))
      << outside.output;
}

} // namespace
} // namespace echo::testing
