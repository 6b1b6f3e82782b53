#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "SmallSimulation.h"
#include "config/AxisSetup.h"
#include "config/OptionHandlers.h"
#include "io/NlrfFile.h"
#include "simulation/GridSimulator.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

// The multi-line computation of a simulator built from the small simulation,
// run from the temporary directory, which holds nlrf_file/ for the image.
class MultiLineComputation : public ::testing::Test {
protected:
  void SetUp() override {
    simulation.writeSettings(dir.path().string());
    SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
    std::filesystem::create_directory(dir.path() / "nlrf_file");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
  }
  void TearDown() override { std::filesystem::current_path(previous); }

  // Runs computeRfLines(0) at log level 2 and returns what it printed.
  std::string computeLines(bool oneWayField, ErrorCode& result, std::int32_t& levelAfter) {
    const std::string settings = dir.file("save_settings.txt");
    const std::string scatterers = dir.file("scat.bin");
    const char* arguments[] = {"echosim", "--path", settings.c_str(), "--scatterers",
                               scatterers.c_str()};
    GridSimulator simulator(5, const_cast<char**>(arguments));
    simulator.log().setLevel(2);
    simulator.options().doOneWayField = oneWayField;
    setupAxes(simulator.space(), simulator.probe());
    buildFileNames(simulator.probe(), simulator.options(), simulator.nonlinearParameter(),
                   simulator.pressureField(), 0);
    ::testing::internal::CaptureStdout();
    result = simulator.computeRfLines(0);
    levelAfter = simulator.log().getLevel();
    return ::testing::internal::GetCapturedStdout();
  }

  TempDir dir;
  SmallSimulation simulation;
  std::filesystem::path previous;
};

// Parallel lines through a homogeneous medium share one transmitted field:
// it is propagated for the first line only, and every line is appended to
// the one image file behind a single header.
TEST_F(MultiLineComputation, HomogeneousLinearScanPropagatesOnceAndWritesEveryLine) {
  ErrorCode result = -1;
  std::int32_t level = 0;
  const std::string output = computeLines(false, result, level);
  EXPECT_EQ(result, kSuccess) << output;
  EXPECT_EQ(occurrences(output, "BEGIN GASM ON THE CPU"), 1u) << output;
  EXPECT_EQ(occurrences(output, "Compute line "), 4u) << output;
  NlrfReader image;
  ASSERT_EQ(image.open(dir.file("nlrf_file/img.nlrf"), 4), kSuccess);
  EXPECT_EQ(image.header()[8], 4.0f);
  EXPECT_EQ(std::filesystem::file_size(dir.path() / "nlrf_file/img.nlrf"),
            72u + 4u * 4u * static_cast<std::uintmax_t>(image.nbSamples()));
}

// The one-way field mode propagates only the field of the centre line, writes
// it to <fieldFilesPath>/<fieldFileName>.bin, writes no RF image, and leaves
// the log at level 2.
TEST_F(MultiLineComputation, OneWayFieldComputesOnlyTheCentreField) {
  ErrorCode result = -1;
  std::int32_t level = 0;
  const std::string output = computeLines(true, result, level);
  EXPECT_EQ(result, kSuccess) << output;
  EXPECT_EQ(occurrences(output, "BEGIN GASM ON THE CPU"), 1u) << output;
  EXPECT_EQ(output.find("Compute line "), std::string::npos) << output;
  EXPECT_NE(output.find("Focal position: (0.0, 0.000000, 15.000001)\n"), std::string::npos)
      << output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "field.bin"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "nlrf_file/img.nlrf"));
  EXPECT_EQ(level, 2);
}

} // namespace
} // namespace echo::testing
