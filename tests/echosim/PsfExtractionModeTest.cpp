#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "SmallSimulation.h"
#include "io/NlrfFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

// --pas images six axial reflectors with every element as a line, into
// nlrf_file/<image>.nlrf, and cuts their PSFs out of that image.
TEST(EchosimPsfMode, ImagesTheAxialReflectorsAndExtractsTheirPsfs) {
  TempDir dir;
  SmallSimulation simulation;
  simulation.writeSettings(dir.path().string());
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
  std::filesystem::create_directory(dir.path() / "nlrf_file");

  const ProgramRun run =
      runProgram("echosim", "--pas --path save_settings.txt --scatterers scat.bin --debug 3",
                 dir.path().string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("PAS : \t End of the extraction without the FLCC format\n"),
            std::string::npos);
  NlrfReader image;
  ASSERT_EQ(image.open(dir.file("nlrf_file/img.nlrf"), 8), kSuccess);
  EXPECT_EQ(image.header()[8], 8.0f); // one line per element
  EXPECT_EQ(image.header()[11], 8.0f);
  for (int k = 0; k < 6; ++k) {
    EXPECT_TRUE(
        std::filesystem::exists(dir.path() / ("test_psf_interp_" + std::to_string(k) + "bis.bin")));
  }
}

TEST(EchosimPsfMode, FailureOfTheImageIsTheRunsResult) {
  TempDir dir;
  SmallSimulation simulation;
  simulation.writeSettings(dir.path().string());
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
  // A file stands where nlrf_file/ should be: the image cannot be written, which
  // is found before anything is computed.
  std::ofstream(dir.file("nlrf_file")) << "not a directory";
  const ProgramRun run = runProgram(
      "echosim", "--pas --path save_settings.txt --scatterers scat.bin", dir.path().string());
  EXPECT_EQ(run.status, 255);
  EXPECT_EQ(run.output, "Cannot write the RF lines (nlrf_file/img.nlrf) into nlrf_file: Not a "
                        "directory\nDestination ERROR_DIRECTORY\n");
}

} // namespace
} // namespace echo::testing
