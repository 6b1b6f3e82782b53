#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "SmallSimulation.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

class EchosimCommandLine : public ::testing::Test {
protected:
  void SetUp() override {
    simulation.writeSettings(dir.path().string());
    SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
  }
  ProgramRun run(const std::string& arguments) {
    return runProgram("echosim", arguments, dir.path().string());
  }

  TempDir dir;
  SmallSimulation simulation;
};

TEST_F(EchosimCommandLine, HelpTextForNoOptionOrHelpInAnyCase) {
  const ProgramRun bare = run("");
  EXPECT_EQ(bare.status, 0);
  EXPECT_EQ(bare.output.rfind("To use TORVANEL in grid mode, the definitiion of the probe and the "
                              "definition of the scatterers  have to be previously done.\n\n",
                              0),
            0u);
  EXPECT_TRUE(bare.output.ends_with("TORVANEL simulation\n\n\n\n"));
  const ProgramRun help = run("--path save_settings.txt --HeLp");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output, bare.output);
}

// Each refusal prints its messages and the thrown text, and the process result is -1.
TEST_F(EchosimCommandLine, RefusedConstructionsPrintTheirMessage) {
  const struct {
    const char* arguments;
    const char* output;
  } cases[] = {
      {"--scatterers scat.bin", "Path ERROR_FILE_OPEN_SAVE\n"},
      {"--path missing.txt --scatterers scat.bin",
       "Error opening the settings files\nPath ERROR_FILE_OPEN_SAVE\n"},
      {"--path save_settings.txt --apod_TX none.bin --apod_RX none.bin --scatterers scat.bin",
       "Error opening the selected apodization file in transmission\n"
       "Error opening the selected apodization file in reception\n"
       "Apodization ERROR_OPEN_FILE\n"},
      {"--path save_settings.txt", "Scatters ERROR_OPEN_REFLECTOR_FILE\n"},
      {"--path save_settings.txt --scatterers none.bin",
       "Error opening the scatterer files\nScatters ERROR_OPEN_REFLECTOR_FILE\n"},
      {"--path save_settings.txt --scatterers scat.bin --signal_TX none.bin",
       "Error opening the transmitted signal file\nsignal_TX ERROR_OPEN_FILE\n"},
      {"--path save_settings.txt --scatterers scat.bin --nonlinearity none.bin",
       "Error opening the nonlinear files\nNonlinearity ERROR_OPEN_BETA_FILE\n"},
      {"--scatterers scat.bin --path",
       "The option --path needs a value\nOptions ERROR_MISSING_VALUE\n"},
      {"--path save_settings.txt --scatterers scat.bin --i_line",
       "The option --i_line needs a value\nOptions ERROR_MISSING_VALUE\n"},
  };
  for (const auto& c : cases) {
    const ProgramRun refused = run(c.arguments);
    EXPECT_EQ(refused.output, c.output) << c.arguments;
    EXPECT_EQ(refused.status, 255) << c.arguments;
  }
}

TEST_F(EchosimCommandLine, InvalidSettingsRefuseConstruction) {
  simulation.space.nbX = 1;
  simulation.writeSettings(dir.path().string());
  const ProgramRun refused = run("--path save_settings.txt --scatterers scat.bin");
  EXPECT_EQ(refused.status, 255);
  EXPECT_NE(refused.output.find("line 23"), std::string::npos) << refused.output;
  EXPECT_TRUE(refused.output.ends_with("Settings ERROR_INVALID_VALUE\n")) << refused.output;
}

TEST_F(EchosimCommandLine, LineNumberOutsideTheScanIsRefused) {
  const ProgramRun refused = run("--path save_settings.txt --scatterers scat.bin --i_line 5");
  EXPECT_NE(refused.status, 0);
  EXPECT_NE(refused.output.find("from 1 to 4"), std::string::npos) << refused.output;
}

TEST_F(EchosimCommandLine, ImageNameIsKeptUnchanged) {
  const ProgramRun named = run("--path save_settings.txt --scatterers scat.bin --image_name "
                               "a%sb --i_line 9");
  EXPECT_EQ(named.output.rfind("Output name : a%sb\n", 0), 0u) << named.output;
}

} // namespace
} // namespace echo::testing
