/*
 * Runs the phantomgen program in a temporary directory that SetUp() first fills with a settings
 * file for a typical linear probe and space. It then checks what the program prints, its exit
 * status and the files it writes. Scatterer files are read back with Scatterers::importFile() and
 * nonlinearity maps with NonlinearParameter::loadFile(), so the program and these readers must
 * agree on formats and medium limits. Bad requests must end with status 1, one exact line and no
 * file left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "config/SettingsFile.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "medium/NonlinearParameter.h"
#include "medium/Scatterers.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "support/TypicalRecords.h"

namespace echo {
namespace {

// The whole file as bytes, used to compare two outputs exactly.
std::string fileBytes(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The typical probe and space of 1 to 60 mm depth, 20 mm either side and a
// 1.5 mm elevation half-width, with a 3-cycle Hanning pulse.
class PhantomgenTest : public ::testing::Test {
protected:
  void SetUp() override {
    probe_.nbCycles = 3.0f;
    probe_.transmitWindowName = "Hanning";
    probe_.apodizationTxName = "Hanning";
    probe_.apodizationRxName = "Hanning";
    // A 1.5 mm elevation half width, which appears as the |y| limit in the warning checked below.
    space_.yMax = 1.5e-3f;
    options_.imageName = "img";
    options_.fieldFilesPath = dir_.path().string();
    // The settings file must exist before any run, since every accepted request names it with
    // --setting.
    ASSERT_EQ(writeSettingsFile(probe_, space_, options_), kSuccess);
  }

  testing::ProgramRun run(const std::string& arguments) const {
    // Relative file names given in the arguments end up in the temporary directory, as the
    // read-backs below rely on.
    return testing::runProgram("phantomgen", arguments, dir_.path().string());
  }

  std::vector<std::string> writtenFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
      // The settings file is left out, so an empty list means the program wrote nothing.
      if (entry.path().filename() != "save_settings.txt") {
        names.push_back(entry.path().filename().string());
      }
    }
    return names;
  }

  testing::TempDir dir_;
  Probe probe_ = testing::typicalLinearProbe();
  Space space_ = testing::typicalSpace();
  SimulationOptions options_;
};

TEST_F(PhantomgenTest, HelpListsEveryTypeShapeAndOption) {
  const testing::ProgramRun result = run("--help");
  EXPECT_EQ(result.status, 0);
  for (const char* name : {"phantomgen", "Random",         "Fetus",          "Cyst",
                           "Diagonal",   "Vertical",       "Grid",           "PSF",
                           "Axial",      "Homogeneous",    "Circle",         "Bubbles",
                           "Pipe",       "\"Half Space\"", "Inclusion",      "--setting",
                           "--phantom",  "--density",      "--scatterers",   "--seed",
                           "--beta",     "--value",        "--nonlinearity", "--help",
                           "Example:"}) {
    EXPECT_NE(result.output.find(name), std::string::npos) << name;
  }
}

// Every type is read back by the library's reader with no reflector silenced
// for lying at z minimum: the line, grid and axial layouts sit at the centres
// of equal depth cells of the 1-60 mm range.
TEST_F(PhantomgenTest, EveryPhantomTypeIsReadBackInsideTheImagedDepth) {
  struct Case {
    const char* arguments;
    std::int32_t count;      // -1: drawn from the density
    std::int32_t depthCells; // reflectors at the centres of this many cells, 0: drawn
  };
  const Case cases[] = {
      {"--phantom Random --density 0.5", -1, 0},
      {"--phantom fetus --density 0.5", -1, 0},
      {"--phantom Diagonal --density 4", 4, 4},
      {"--phantom Vertical --density 3", 3, 3},
      {"--phantom Grid --density 2.6", 9, 3},
      {"--phantom Axial --density 8", 8, 8},
      {"--phantom PSF", 1, 0},
  };
  for (const Case& c : cases) {
    const testing::ProgramRun result =
        run(std::string("--setting save_settings.txt --scatterers s.bin ") + c.arguments);
    EXPECT_EQ(result.status, 0) << c.arguments;
    EXPECT_EQ(result.output.find("Warning"), std::string::npos) << result.output;
    Scatterers set;
    // Read with the same space the settings file holds, so a reflector outside it would be
    // silenced and fail the depth check below.
    ASSERT_EQ(set.importFile(dir_.file("s.bin"), space_), kSuccess) << c.arguments;
    // The program reports the count it wrote, which must match what was read.
    EXPECT_NE(result.output.find(std::to_string(set.count) + " reflectors of a "),
              std::string::npos)
        << result.output;
    if (c.count >= 0) {
      EXPECT_EQ(set.count, c.count) << c.arguments;
    } else {
      EXPECT_GT(set.count, 100) << c.arguments;
    }
    for (std::int32_t i = 0; i < set.count; ++i) {
      const auto k = static_cast<std::size_t>(i);
      ASSERT_GT(set.z[k], space_.zMin) << c.arguments; // silenced reflectors are put at zMin
      ASSERT_LE(set.z[k], space_.zMax) << c.arguments;
      if (c.depthCells > 0) {
        // Worked example: Grid 2.6 gives three cells of 59/3 ≈ 19.67 mm over 1 to 60 mm, centred
        // near 10.83, 30.5 and 50.17 mm. The index is then 0, 1 or 2 and must be whole.
        const float cell = (space_.zMax - space_.zMin) / static_cast<float>(c.depthCells);
        const float index = (set.z[k] - space_.zMin) / cell - 0.5f;
        EXPECT_NEAR(index, std::round(index), 1e-3f) << c.arguments;
        EXPECT_EQ(set.amplitude[k], 1.0f);
      }
    }
  }
  // The point-spread-function reflector sits at the transmit focus.
  Scatterers psf;
  // PSF is the last case, so s.bin now holds its single reflector.
  ASSERT_EQ(psf.importFile(dir_.file("s.bin"), space_), kSuccess);
  EXPECT_FLOAT_EQ(psf.z[0], probe_.transmitFocusZ);
}

// The cyst phantom's geometry is fixed: its point targets at 70, 80 and 90 mm
// lie below this 60 mm deep space and are reported.
TEST_F(PhantomgenTest, ReflectorsOutsideTheImagedRegionAreReported) {
  const testing::ProgramRun result =
      run("--setting save_settings.txt --phantom Cyst --density 0.5");
  EXPECT_EQ(result.status, 0);
  Scatterers set;
  ASSERT_EQ(set.importFile(dir_.file("scatterers.bin"), space_), kSuccess);
  // The outlier count and the limits, given in millimetres with three decimals, must appear word
  // for word.
  EXPECT_NE(result.output.find("Warning: 3 of the " + std::to_string(set.count) +
                               " reflectors lie outside the imaged region (depth above 1.000 "
                               "mm or below 60.000 mm, or |y| above 1.500 mm): echosim will "
                               "silence them\n"),
            std::string::npos)
      << result.output;
}

TEST_F(PhantomgenTest, TheSeedMakesAPhantomReproducible) {
  const std::string random = "--setting save_settings.txt --phantom Random --density 0.2 ";
  ASSERT_EQ(run(random + "--seed 7 --scatterers a.bin").status, 0);
  ASSERT_EQ(run(random + "--seed 7 --scatterers b.bin").status, 0);
  ASSERT_EQ(run(random + "--seed 8 --scatterers c.bin").status, 0);
  // The same seed must give the same bytes, and a different seed must change the file.
  EXPECT_EQ(fileBytes(dir_.file("a.bin")), fileBytes(dir_.file("b.bin")));
  EXPECT_NE(fileBytes(dir_.file("a.bin")), fileBytes(dir_.file("c.bin")));
}

// Every shape is read back by the library's map reader over the probe width it
// uses (max(128 lines, 64 elements) pitches) and the 0-60 mm depth.
TEST_F(PhantomgenTest, EveryBetaShapeIsReadBackByTheMapReader) {
  // The lower-case "half-space" is accepted, like "fetus" above, though the help lists "Half
  // Space".
  const char* shapes[] = {"Homogeneous", "Circle",   "Bubbles",  "Pipe",
                          "half-space",  "Diagonal", "Inclusion"};
  for (const char* shape : shapes) {
    const testing::ProgramRun result = run(std::string("--setting save_settings.txt --beta ") +
                                           shape + " --value 5 --nonlinearity map.bin");
    EXPECT_EQ(result.status, 0) << shape;
    NonlinearParameter map;
    ::testing::internal::CaptureStdout();
    // The reader is given 128 pitches of width and the 60 mm depth, and the map must come out 128
    // by 1000.
    const ErrorCode code = map.loadFile(dir_.file("map.bin"), 128 * probe_.pitch, space_.zMax);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(code, kSuccess) << shape;
    EXPECT_EQ(map.nbX, 128) << shape;
    EXPECT_EQ(map.nbZ, 1000) << shape;
    EXPECT_EQ(map.maxValue, 5.0f) << shape;
    // 3.5 is the background around each shape, as the --value error message below states; only the
    // homogeneous map is 5 throughout.
    EXPECT_EQ(map.minValue, std::string(shape) == "Homogeneous" ? 5.0f : 3.5f) << shape;
  }
  // The last map, "Inclusion": background above 16 mm and below 40 mm, 5 in between.
  NonlinearParameter inclusion;
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(inclusion.loadFile(dir_.file("map.bin"), 128 * probe_.pitch, space_.zMax), kSuccess);
  ::testing::internal::GetCapturedStdout();
  const auto at = [&](float depth) {
    // Maps a depth to a row of 0 to 999 over 0 to 60 mm, so 30 mm falls near row 500.
    const auto row = static_cast<std::size_t>(std::lround(depth / space_.zMax * 999));
    return inclusion.betaMap[row]; // column 0, x-major
  };
  EXPECT_EQ(at(10e-3f), 3.5f);
  EXPECT_EQ(at(30e-3f), 5.0f);
  EXPECT_EQ(at(50e-3f), 3.5f);
}

// Each refusal is one line, non-zero, and leaves no file.
TEST_F(PhantomgenTest, RefusesBadRequestsWithOneLine) {
  // The lists the refusal messages must print, in this order.
  const std::string types = "Random, Fetus, Cyst, Diagonal, Vertical, Grid, PSF, Axial";
  const std::string shapes = "Homogeneous, Circle, Bubbles, Pipe, Half Space, Diagonal, Inclusion";
  struct Case {
    std::string arguments;
    std::string output;
  };
  // Each case is the full expected output: near misses get a suggestion, the others only the list.
  const Case cases[] = {
      {"--setting save_settings.txt --phantom Fetu",
       "Unknown phantom type Fetu (did you mean Fetus?); the phantom types are " + types + "\n"},
      {"--setting save_settings.txt --phantom Blob",
       "Unknown phantom type Blob; the phantom types are " + types + "\n"},
      {"--setting save_settings.txt --beta Bubble --value 4",
       "Unknown beta shape Bubble (did you mean Bubbles?); the beta shapes are " + shapes + "\n"},
      {"--setting save_settings.txt --beta Circle",
       "The option --beta needs --value, the coefficient of nonlinearity inside the shape (3.5 "
       "around it)\n"},
      {"--setting save_settings.txt",
       "Nothing to build: give --phantom TYPE, --beta SHAPE or both (phantomgen --help lists "
       "them)\n"},
      {"--phantom Random",
       "phantomgen needs the settings file: --setting save_settings.txt (phantomgen --help "
       "lists the options)\n"},
      {"--setting save_settings.txt --phantom Random --densty 3",
       "Unknown option --densty (did you mean --density?)\n"},
      {"--setting save_settings.txt --phantom", "The option --phantom needs a value\n"},
      {"--setting save_settings.txt --phantom Random --density -1",
       "The option --density needs a positive number, not -1\n"},
      {"--setting save_settings.txt --phantom Random --seed x",
       "The option --seed needs a whole number of 0 or more, not x\n"},
      {"--setting absent.txt --phantom Random",
       "Cannot open the settings file absent.txt: No such file or directory\n"},
  };
  for (const Case& c : cases) {
    const testing::ProgramRun result = run(c.arguments);
    EXPECT_EQ(result.output, c.output) << c.arguments;
    EXPECT_EQ(result.status, 1) << c.arguments;
  }
  // None of the refused requests may create a file.
  EXPECT_TRUE(writtenFiles().empty());

  // Failures of the work itself are reported with the file and the reason.
  testing::ProgramRun result =
      run("--setting save_settings.txt --phantom Axial --scatterers absent/s.bin");
  EXPECT_EQ(result.output,
            "Error writing the scatterer file absent/s.bin: No such file or directory\n");
  EXPECT_EQ(result.status, 1);
  result = run("--setting save_settings.txt --beta Pipe --value 4 --nonlinearity absent/b.bin");
  // Searched for rather than compared whole, so any other text printed by this run is allowed.
  EXPECT_NE(
      result.output.find("Error writing the nonlinear parameter file absent/b.bin: No such file or "
                         "directory\n"),
      std::string::npos);
  EXPECT_EQ(result.status, 1);
  // Neither failed write leaves anything in the directory.
  EXPECT_TRUE(writtenFiles().empty());
}

} // namespace
} // namespace echo
