#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "RfLineFiles.h"
#include "SmallSimulation.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

std::string contentsOf(const std::string& fileName) {
  std::ifstream in(fileName, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs that used to lose a line, or its nonlinearity, without a word.
class EchosimSilentFailure : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directory(dir.path() / "nlrf_file");
    SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {12e-3f});
  }

  ProgramRun runLine(const std::string& extraArguments = "") {
    simulation.writeSettings(dir.path().string());
    return runProgram("echosim",
                      "--path save_settings.txt --scatterers scat.bin --i_line 1 " + extraArguments,
                      dir.path().string());
  }

  bool lineWritten() const {
    return std::filesystem::exists(dir.path() / "nlrf_file" / "img_line001.nlrf");
  }

  TempDir dir;
  SmallSimulation simulation;
};

// A transmitted pulse that cannot be built would give an all-zero line.
TEST_F(EchosimSilentFailure, PulseThatCannotBeBuiltFailsTheLine) {
  simulation.probe.nbCycles = -2.0f;
  const ProgramRun run = runLine();
  EXPECT_NE(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("cycles"), std::string::npos) << run.output;
  EXPECT_FALSE(lineWritten());
}

// The sampled map of a line that cannot be written is named with the reason.
TEST_F(EchosimSilentFailure, UnwritableSampledMapIsReported) {
  simulation.options.saveAllField = true;
  std::filesystem::create_directory(dir.path() / "beta_000.bin"); // not a writable file
  const ProgramRun run = runLine();
  EXPECT_NE(run.status, 0);
  const std::string expected = "Error writing the sampled nonlinear parameter file " +
                               dir.file("beta_000.bin") + ": Is a directory";
  EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
  EXPECT_FALSE(lineWritten());
}

// One-way mode saves the sampled map as <field path>/beta.bin: it must never
// overwrite the map the run was given under that name.
TEST_F(EchosimSilentFailure, SampledMapNeverOverwritesTheGivenMap) {
  simulation.options.saveAllField = true;
  simulation.options.doOneWayField = true;
  writeUniformBeta(dir.file("beta.bin"), 3.5f);
  const std::string before = contentsOf(dir.file("beta.bin"));
  const ProgramRun run = runLine("--nonlinearity ./beta.bin");
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.output.find("the map given to --nonlinearity"), std::string::npos) << run.output;
  EXPECT_EQ(contentsOf(dir.file("beta.bin")), before);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "field.bin"));
}

// Positions in millimetres put every scatterer metres away: the line is still
// written, and the run says why it is silent.
TEST_F(EchosimSilentFailure, ScatterersOutsideTheLineAreReported) {
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f, 1.5f}, {10.0f, 15.0f});
  const ProgramRun run = runLine();
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(lineWritten());
  EXPECT_NE(run.output.find("2 of the 2 scatterers lie outside the medium (y 0 to 0 mm, z 10000 "
                            "to 15000 mm"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("No scatterer under line 1: the 2 scatterers lie at x 0 to 1500 mm"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("(scatterer positions are in metres)"), std::string::npos);

  // A curved array names the positions as given, not as turned into its line's frame.
  EXPECT_NE(runLine("--sectorial 40")
                .output.find("No scatterer under line 1: the 2 scatterers lie at x 0 to 1500 mm"),
            std::string::npos);

  // Scatterers under the line give no such message.
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {12e-3f});
  EXPECT_EQ(runLine().output.find("No scatterer under line"), std::string::npos);
}

} // namespace
} // namespace echo::testing
