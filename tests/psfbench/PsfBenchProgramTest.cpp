/*
 * Runs the psfbench program as a separate process in a temporary directory and checks its exit
 * status, its console output and the .nlrf image it writes. The fixture writes a complete set of
 * inputs: the settings, an eight-reflector synthetic RF image, a three-scatterer binary file and
 * the output directory. Each test can then remove or damage one input and expect a refusal. The
 * tests cover a normal run, each broken input, the creation of a missing output directory, and the
 * help text and rejected arguments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "psf/PsfTestFixtures.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo {
namespace {

namespace fs = std::filesystem;

constexpr std::int32_t kImageLines = 32;
// The deepest of the eight reflectors lies 7.5 × 2.5 = 18.75 mm into the range, about sample 974
// at 40 MHz and 1540 m/s, so 1100 samples hold its whole pulse.
constexpr std::int32_t kImageSamples = 1100;
constexpr float kZMin = 5e-3f;
constexpr float kZMax = 25e-3f;
constexpr std::int32_t kLateralSamples = 102; // trunc(2 x 5 mm x 10000 / m + 2)

// The inputs psfbench reads from its working directory: the settings, an
// image of eight axial reflectors and a small scatterer set.
class PsfBenchRun : public ::testing::Test {
protected:
  void SetUp() override { writeInputs(); }

  // (Re)writes every input, so that each case spoils one of a complete set.
  void writeInputs() {
    // probe and space stay in the fixture, because the tests derive their expected sample counts
    // from them.
    psftest::describeAcquisition(probe, space, kImageLines, kImageSamples, kZMin, kZMax);
    // Each of the eight reflectors has a lateral spread of two lines around the middle line.
    psftest::writeImage(dir.file("phantom_img_8frames_psf.nlrf"), probe, space,
                        psftest::axialReflectorImage(probe, space, std::vector<double>(8, 2.0)));
    writeSettings();
    writeScatterers();
    // An already existing directory is not an error here, so writeInputs can run again after a
    // successful case.
    fs::create_directory(dir.path() / "nlrf_file");
  }

  void writeSettings() {
    Probe settings = probe;
    settings.transmitFocusZ = 20e-3f;
    settings.elevationFocus = 20e-3f;
    settings.transmitWindowName = "hanning";
    settings.apodizationTxName = "hanning";
    settings.apodizationRxName = "hanning";
    settings.attenuationReference = 0.5f;
    settings.gammaCoefficient = 1.1f;
    Space grid = space;
    grid.nbX = 64;
    grid.nbY = 1;
    grid.nbZ = 64;
    grid.nbT = 128;
    grid.dz = 0.5e-3f;
    SimulationOptions options;
    // The image name fixes the output path nlrf_file/bench.nlrf that the tests look for.
    options.imageName = "bench";
    options.fieldFileName = "field";
    options.fieldFilesPath = dir.path().string();
    // An ASSERT inside a void helper returns only from the helper, and the calling test goes on.
    ASSERT_EQ(writeSettingsFile(settings, grid, options), kSuccess);
  }

  // Three unit reflectors in the plane of the probe, ascending in x.
  void writeScatterers() {
    // The file holds the int32 count, followed by four groups of three floats: x, then y, then z,
    // then amplitude. The middle reflector, at x = 0 and z = 15 mm, is the one the first test
    // looks for.
    std::FILE* file = std::fopen(dir.file("cyst_scatterers.bin").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const std::int32_t count = 3;
    const float values[] = {-1e-3f, 0.0f,   1e-3f,  0.0f, 0.0f, 0.0f,
                            10e-3f, 15e-3f, 20e-3f, 1.0f, 1.0f, 1.0f};
    std::fwrite(&count, sizeof count, 1, file);
    std::fwrite(values, sizeof(float), 12, file);
    std::fclose(file);
  }

  // No arguments are passed, and the program runs with the temporary directory as its working
  // directory.
  testing::ProgramRun run() { return testing::runProgram("psfbench", "", dir.path().string()); }

  testing::TempDir dir;
  Probe probe;
  Space space;
};

TEST_F(PsfBenchRun, WritesOneLineOfTheImagePerLateralPosition) {
  const testing::ProgramRun result = run();
  EXPECT_EQ(result.status, 0);
  // At the default log level only the title is printed.
  EXPECT_EQ(result.output, "TEST H TORVANEL COMPUTE NLRF \n");

  // Two-way depth samples over the 20 mm depth range, plus two.
  const auto depthSamples =
      static_cast<std::int32_t>((double{kZMax} - double{kZMin}) * 2.0 *
                                    double{probe.samplingFrequency} / double{probe.soundSpeed} +
                                2.0);
  NlrfReader reader;
  ASSERT_EQ(reader.open(dir.file("nlrf_file/bench.nlrf"), kLateralSamples), kSuccess);
  EXPECT_EQ(fs::file_size(dir.path() / "nlrf_file/bench.nlrf"),
            72u + 4u * kLateralSamples * static_cast<std::uintmax_t>(depthSamples));
  EXPECT_EQ(reader.header()[8], static_cast<float>(kLateralSamples));
  EXPECT_EQ(reader.nbSamples(), depthSamples);
  EXPECT_EQ(reader.nbChannels(), 1);
  // The lateral step spreads the 10 mm width over the 101 gaps between 102 positions.
  EXPECT_NEAR(reader.header()[5], 10e-3 / (kLateralSamples - 1), 1e-9);

  // The reflector on the axis at 15 mm echoes on the middle lines, 10 mm
  // (two-way samples) below the first depth.
  std::vector<float> image(static_cast<std::size_t>(kLateralSamples) * depthSamples);
  ASSERT_EQ(reader.read(image.data(), static_cast<std::int64_t>(image.size())), kSuccess);
  const auto loudest = std::max_element(
      image.begin(), image.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); });
  // A non-zero peak rules out an all-zero image, which would otherwise pass the half-peak test
  // below.
  ASSERT_GT(std::fabs(*loudest), 0.0f);
  // The calculation is 10 mm × 80 MHz / 1540 m/s ≈ 519.5, so the search window runs from sample
  // 507 to sample 531.
  const double axisSample =
      10e-3 * 2.0 * double{probe.samplingFrequency} / double{probe.soundSpeed};
  bool axisEcho = false;
  for (std::int32_t line = 48; line <= 52; ++line) {
    for (std::int32_t s = static_cast<std::int32_t>(axisSample) - 12;
         s <= static_cast<std::int32_t>(axisSample) + 12; ++s) {
      // Lines are stored one after the other, each depthSamples long. An echo counts if it exceeds
      // half the loudest magnitude.
      axisEcho = axisEcho || std::fabs(image[static_cast<std::size_t>(line * depthSamples + s)]) >
                                 0.5f * std::fabs(*loudest);
    }
  }
  EXPECT_TRUE(axisEcho);
}

TEST_F(PsfBenchRun, ReportsEveryMissingOrBrokenInputAndFails) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"no settings", [](const fs::path& d) { fs::remove(d / "save_settings.txt"); },
       "error opening the save_settings.txt file\n"},
      {"no PSF image", [](const fs::path& d) { fs::remove(d / "phantom_img_8frames_psf.nlrf"); },
       "phantom_img_8frames_psf.nlrf"},
      {"truncated PSF image",
       [](const fs::path& d) {
         // This keeps the header and 20 of the 32 lines of 1100 samples.
         fs::resize_file(d / "phantom_img_8frames_psf.nlrf", 72 + 4 * kImageSamples * 20);
       },
       "phantom_img_8frames_psf.nlrf"},
      {"no scatterer file", [](const fs::path& d) { fs::remove(d / "cyst_scatterers.bin"); },
       "cyst_scatterers.bin"},
      {"a file where the output directory should be",
       [](const fs::path& d) {
         fs::remove(d / "nlrf_file");
         // A plain file now takes the directory's name, so the image cannot be written.
         std::FILE* file = std::fopen((d / "nlrf_file").c_str(), "w");
         std::fclose(file);
       },
       "Cannot write the RF image (nlrf_file/bench.nlrf) into nlrf_file: Not a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The inputs are restored before each case, so that only one of them is broken at a time.
    writeInputs();
    c.spoil(dir.path());
    const testing::ProgramRun result = run();
    EXPECT_NE(result.status, 0);
    // The title must still come first, before the error message.
    EXPECT_EQ(result.output.rfind("TEST H TORVANEL COMPUTE NLRF \n", 0), 0u);
    EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
    // A failed run must leave no partial image behind.
    EXPECT_FALSE(fs::exists(dir.path() / "nlrf_file/bench.nlrf"));
  }
}

// Inputs and the output directory are checked before any PSF is extracted: a
// missing input is named with the system's reason, a missing directory made.
TEST_F(PsfBenchRun, InputsAndOutputDirectoryArePreparedBeforeTheRun) {
  fs::remove(dir.path() / "cyst_scatterers.bin");
  const testing::ProgramRun refused = run();
  EXPECT_EQ(refused.output, "TEST H TORVANEL COMPUTE NLRF \nCannot open cyst_scatterers.bin, the "
                            "scatterers spread over the PSF zones: No such file or directory\n");
  // Process exit statuses keep only the low eight bits, so the expected status is the error code
  // modulo 256.
  EXPECT_EQ(refused.status, kScattererFileError % 256);

  writeInputs();
  // With every input valid and the directory gone, the run must create the directory itself and
  // succeed.
  fs::remove(dir.path() / "nlrf_file");
  const testing::ProgramRun created = run();
  EXPECT_EQ(created.status, 0) << created.output;
  EXPECT_TRUE(fs::exists(dir.path() / "nlrf_file/bench.nlrf"));
}

TEST_F(PsfBenchRun, HelpAndOptionsItDoesNotUnderstand) {
  const testing::ProgramRun help = testing::runProgram("psfbench", "--help", dir.path().string());
  EXPECT_EQ(help.status, 0);
  // The help text starts with the program name and names each input, the output directory and an
  // example.
  EXPECT_EQ(help.output.rfind("psfbench: ", 0), 0u);
  for (const char* named : {"save_settings.txt", "phantom_img_8frames_psf.nlrf",
                            "cyst_scatterers.bin", "nlrf_file/", "Example"}) {
    EXPECT_NE(help.output.find(named), std::string::npos) << named;
  }
  const struct {
    const char* arguments;
    const char* output;
  } refusals[] = {{"--hlep", "Unknown option --hlep (did you mean --help?)\n"},
                  {"save_settings.txt",
                   "Unexpected argument save_settings.txt (options start with --; see --help)\n"}};
  for (const auto& c : refusals) {
    const testing::ProgramRun refused =
        testing::runProgram("psfbench", c.arguments, dir.path().string());
    // Each rejected argument ends the run with status 1, the exact message and no image written.
    EXPECT_EQ(refused.status, 1) << c.arguments;
    EXPECT_EQ(refused.output, c.output);
    EXPECT_FALSE(fs::exists(dir.path() / "nlrf_file/bench.nlrf"));
  }
}

} // namespace
} // namespace echo
