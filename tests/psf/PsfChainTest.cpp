#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <vector>

#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "io/NlrfFile.h"
#include "medium/Scatterers.h"
#include "psf/ImageAssembly.h"
#include "psf/PsfTestFixtures.h"
#include "psf/PsfZones.h"
#include "psf/ScattererProjection.h"
#include "psf/ZoneConvolution.h"
#include "support/TempDir.h"

namespace echo {
namespace {

constexpr std::int32_t kRows = 7;    // PSF height: 3 rows above and below the peak
constexpr std::int32_t kColumns = 5; // PSF own width: 2 columns each side of the axis

// An asymmetric PSF pattern, so that a flipped or shifted copy shows.
float pattern(std::int32_t row, std::int32_t column) {
  return static_cast<float>((row + 1) * 10 + column + 1) * (row == 3 ? 2.0f : 1.0f);
}

TEST(PsfSynthesis, OneReflectorGivesTheBlendOfItsZonesPsfsCentredOnIt) {
  // Three zones of 35 samples over 10.1 mm of width.
  PsfGridSettings settings = psftest::tenthMillimetreGrid(10.1e-3f, 3, 35);

  // PSF i is (i + 1) times the pattern, on a grid one column wider than its own.
  std::vector<PointSpreadFunction> psfs(3);
  for (std::int32_t i = 0; i < 3; ++i) {
    PointSpreadFunction& psf = psfs[static_cast<std::size_t>(i)];
    allocatePsf(psf, kColumns + 1, kRows);
    psf.ownWidth = kColumns;
    psf.ownHeight = kRows;
    psf.sx = 1e-3f;
    for (std::int32_t r = 0; r < kRows; ++r) {
      for (std::int32_t k = 0; k < kColumns; ++k) {
        psf.data[static_cast<std::size_t>(r * psf.width + k)] =
            static_cast<float>(i + 1) * pattern(r, k);
      }
    }
  }

  // One reflector at depth sample 50 (zone 1's own samples 35 ... 69) and
  // lateral position 40, in the plane of the probe.
  constexpr std::int32_t kSample = 50;
  constexpr std::int32_t kLine = 40;
  constexpr float kAmplitude = 1.5f;
  Scatterers scatterers;
  scatterers.count = 1;
  scatterers.x = {(kLine + 0.5f) * 1e-4f - settings.width * 0.5f};
  scatterers.y = {0.0f};
  scatterers.z = {settings.zMin + (kSample + 0.5f) * 1e-4f};
  scatterers.amplitude = {kAmplitude};

  MessageLog log;
  log.setLevel(0);
  std::vector<PointSpreadFunction> maps(3);
  std::vector<PointSpreadFunction> images(3);
  setupPsfZones(maps, settings);
  setupPsfZones(images, settings);
  const std::vector<float> weights = computeZoneWeights(maps, settings, log);
  projectScatterers(maps, settings, psfs, scatterers, weights, log);
  ASSERT_EQ(convolveZones(maps, psfs, images), kSuccess);

  testing::TempDir dir;
  std::filesystem::create_directory(dir.path() / "nlrf_file");
  Probe probe;
  Space space;
  SimulationOptions options;
  options.imageName = "chain";
  {
    psftest::ScopedWorkingDirectory inDir(dir.path());
    ASSERT_EQ(assembleImage(images, settings, psfs, probe, space, options), kSuccess);
  }
  EXPECT_EQ(options.nlrfOutputPath, "nlrf_file/chain.nlrf");

  NlrfReader reader;
  ASSERT_EQ(reader.open(dir.file("nlrf_file/chain.nlrf"), 102), kSuccess);
  EXPECT_EQ(reader.header()[8], 102.0f);
  EXPECT_EQ(reader.nbSamples(), 102);
  EXPECT_EQ(reader.nbChannels(), 1);
  EXPECT_NEAR(reader.header()[5], 10.1e-3 / 101, 1e-10); // very close to 0.1 mm
  std::vector<float> image(102 * 102);
  ASSERT_EQ(reader.read(image.data(), static_cast<std::int64_t>(image.size())), kSuccess);

  // Trapezoid weights at sample 50 (Z = 35): zone 0 falls to (34 - 50) / 35 + 1
  // = 19/35, zone 1 is 1, zone 2 rises to (50 - 35) / 35 = 15/35; normalised,
  // the blend of (i + 1) x pattern is (19 + 2 * 35 + 3 * 15) / 69 times the pattern.
  const double blend = (19.0 + 2.0 * 35.0 + 3.0 * 15.0) / 69.0;
  for (std::int32_t line = 0; line < 102; ++line) {
    for (std::int32_t sample = 0; sample < 102; ++sample) {
      const std::int32_t row = sample - kSample + kRows / 2;
      const std::int32_t column = line - kLine + kColumns / 2;
      const bool onPsf = row >= 0 && row < kRows && column >= 0 && column < kColumns;
      const double expected =
          onPsf ? double{kAmplitude} * blend * double{pattern(row, column)} : 0.0;
      ASSERT_NEAR(image[static_cast<std::size_t>(line * 102 + sample)], expected, 1e-4)
          << "line " << line << " sample " << sample;
    }
  }
}

} // namespace
} // namespace echo
