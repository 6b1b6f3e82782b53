/*
 * Tests the scatterer generator against a fixed box (x within ±20 mm, y within ±2 mm, depth 10 to
 * 90 mm) and a 5 MHz probe. Each test configures a Scatterers set with a density and a type name,
 * seeds the C random generator, and captures what generate() prints. The random, cyst and fetus
 * layouts are checked for count, bounds, sorting and amplitude statistics. The grid, diagonal,
 * vertical and PSF layouts are checked for exact positions. Bad counts, unknown names and imported
 * sets are checked for their return codes and messages. configure() comes before generate(), and a
 * second generate() keeps the set already made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "config/Probe.h"
#include "medium/FetusImage.h"
#include "medium/MediumTestFiles.h"
#include "medium/RandomDraws.h"
#include "medium/Scatterers.h"
#include "support/TempDir.h"

namespace echo {
namespace {

// The bounds checks below read these as half widths of 20 mm in x and 2 mm in y and a depth of 10
// to 90 mm. cellsInBox() hard-codes the same numbers, so both must change together.
Space phantomSpace() { return testing::mediumBox(0.02f, 0.002f, 0.01f, 0.09f); }

// A 5 MHz, 64-element, 0.3 mm pitch probe focused at 40 mm; lens focus 20 mm.
Probe phantomProbe() {
  Probe probe;
  probe.transmitFocusZ = 0.04f;
  probe.soundSpeed = 1540.0f;
  probe.nbActiveElements = 64;
  probe.centralFrequency = 5e6f;
  probe.pitch = 0.0003f;
  probe.elevationFocus = 0.02f;
  probe.height = 0.005f;
  probe.pulseLength = 0.0005f;
  return probe;
}

// Resolution cells in the phantom box: 4 xMax yMax (zMax - zMin) / cell volume,
// the cell being the -6 dB beam widths (1.02 lambda F / aperture) times the
// pulse length.
double cellsInBox() {
  // Worked through: the wavelength is 0.308 mm, the lateral width 0.654 mm and the elevation width
  // 1.257 mm, so the cell is about 4.11e-10 m³. The 1.28e-5 m³ box therefore holds about 31,100
  // cells, and a density of 0.1 asks for about 3,113 reflectors. The constants repeat
  // phantomProbe() and phantomSpace() and must track them.
  const double wavelength = 1540.0 / 5e6;
  const double lateral = 1.02 * wavelength * 0.04 / (64 * 0.0003);
  const double elevation = 1.02 * wavelength * 0.02 / 0.005;
  const double volume = lateral * 0.0005 * elevation;
  return 4 * 0.02 * 0.002 * 0.08 / volume;
}

// The return code of generate() together with everything it printed to standard output.
struct Generated {
  ErrorCode result;
  std::string output;
};

// Seeds std::srand with a fixed value just before generate(), so the random layouts draw the same
// reflectors on every run. Standard output is captured so each test can compare the exact message.
Generated generate(Scatterers& set, float density, const std::string& type) {
  set.configure(density, type, phantomSpace(), phantomProbe());
  std::srand(20240611);
  ::testing::internal::CaptureStdout();
  const ErrorCode result = set.generate();
  return {result, ::testing::internal::GetCapturedStdout()};
}

// The expected first line printed by generate(). The density is passed as text because the tests
// expect it printed with one decimal, e.g. 1.0f shows as "1.0".
std::string densityLine(const char* density, const std::string& type) {
  return std::string("Density (number of reflectors/resolution cell) chose of ") + density +
         " with a type of " + type + "\n";
}

TEST(Phantom, ResolutionCellAndDensityDrivenCount) {
  Scatterers set;
  const Generated random = generate(set, 0.1f, "Random");
  EXPECT_EQ(random.result, kSuccess);
  EXPECT_EQ(random.output, densityLine("0.1", "Random"));
  // Multiplying by cellsInBox() gives back the box volume only if resolutionCellVolume equals the
  // cell volume computed above.
  EXPECT_NEAR(static_cast<double>(set.resolutionCellVolume) * cellsInBox(), 4 * 0.02 * 0.002 * 0.08,
              1e-10);
  // About 3,113 reflectors; the tolerance of one lets the count be rounded either way.
  EXPECT_NEAR(set.count, 0.1 * cellsInBox(), 1.0);
  EXPECT_EQ(set.psfDepth, 0.04f);
  // Uniform speckle in the box with normal amplitudes, sorted by x.
  ASSERT_EQ(set.x.size(), static_cast<std::size_t>(set.count));
  EXPECT_TRUE(std::is_sorted(set.x.begin(), set.x.end()));
  double meanX = 0, meanA = 0, power = 0;
  for (std::size_t i = 0; i < set.x.size(); ++i) {
    EXPECT_LE(std::fabs(set.x[i]), 0.02f);
    EXPECT_LE(std::fabs(set.y[i]), 0.002f);
    EXPECT_GE(set.z[i], 0.01f);
    EXPECT_LE(set.z[i], 0.09f);
    const double a = set.amplitude[i];
    meanX += static_cast<double>(set.x[i]);
    meanA += a;
    power += a * a;
  }
  const auto n = static_cast<double>(set.count);
  EXPECT_NEAR(meanX / n, 0.0, 0.001);
  // Amplitudes are standard normal deviates: over some 3,100 draws their mean is near 0 and their
  // mean square near 1.
  EXPECT_NEAR(meanA / n, 0.0, 0.1);
  EXPECT_NEAR(power / n, 1.0, 0.1);

  // A set is generated once: later calls keep it and print nothing.
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(set.generate(), kSuccess);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  // A zero density is accepted and gives an empty set, unlike the negative densities refused in a
  // later test.
  Scatterers empty;
  EXPECT_EQ(generate(empty, 0.0f, "Random").result, kSuccess);
  EXPECT_EQ(empty.count, 0);
  EXPECT_TRUE(empty.amplitude.empty());
}

TEST(Phantom, DrawsAreUniformAndNormal) {
  // The draws come from the C generator, so a fixed seed makes this test repeatable.
  std::srand(7);
  constexpr int kDraws = 20000;
  double uniformSum = 0, gaussianSum = 0, gaussianPower = 0;
  float highest = 0;
  for (int i = 0; i < kDraws; ++i) {
    const float u = uniformDraw();
    ASSERT_GE(u, 0.0f);
    ASSERT_LE(u, 1.0f);
    highest = std::max(highest, u);
    uniformSum += static_cast<double>(u);
    const float g = gaussianDraw();
    const double gd = g;
    gaussianSum += gd;
    gaussianPower += gd * gd;
  }
  // Reaching above 0.999 shows the uniform draw covers the top of its range, not just the right
  // mean. With 20,000 draws the standard error of a mean is about 0.007, so the tolerances are a
  // few times that.
  EXPECT_GT(highest, 0.999f);
  EXPECT_NEAR(uniformSum / kDraws, 0.5, 0.01);
  EXPECT_NEAR(gaussianSum / kDraws, 0.0, 0.03);
  EXPECT_NEAR(gaussianPower / kDraws, 1.0, 0.05);
}

TEST(Phantom, LineLayouts) {
  Scatterers grid;
  const Generated made = generate(grid, 2.6f, "Grid");
  ASSERT_EQ(made.result, kSuccess);
  EXPECT_EQ(made.output, densityLine("2.6", "Grid"));
  // The density is taken as a count per line: 2.6 gives three per side, so nine reflectors. They
  // are stored lateral-major (index 3 i + j) and run from edge to edge of the box.
  ASSERT_EQ(grid.count, 9);
  const std::vector<float> lateral = {-0.02f, 0.0f, 0.02f};
  const std::vector<float> depth = {0.01f, 0.05f, 0.09f};
  for (std::size_t i = 0; i < 3; ++i) {
    for (std::size_t j = 0; j < 3; ++j) {
      EXPECT_FLOAT_EQ(grid.x[3 * i + j], lateral[i]);
      EXPECT_FLOAT_EQ(grid.z[3 * i + j], depth[j]);
      EXPECT_EQ(grid.y[3 * i + j], 0.0f);
      EXPECT_EQ(grid.amplitude[3 * i + j], 1.0f);
    }
  }

  Scatterers diagonal;
  ASSERT_EQ(generate(diagonal, 5.0f, "Diagonal").result, kSuccess);
  ASSERT_EQ(diagonal.count, 5);
  for (std::size_t i = 0; i < 5; ++i) {
    // Five points from (-20, 10) mm to (20, 90) mm; for i = 2, t = 0.5 gives x = 0 and z = 50 mm.
    const double t = static_cast<double>(i) / 4;
    EXPECT_NEAR(diagonal.x[i], -0.02 + 0.04 * t, 1e-8);
    EXPECT_NEAR(diagonal.z[i], 0.01 + 0.08 * t, 1e-8);
    EXPECT_EQ(diagonal.amplitude[i], 1.0f);
  }

  Scatterers vertical;
  // 4.49 gives four reflectors, while 2.6 gave three, so the density is rounded to the nearest
  // count. The four are spaced 80/3 mm apart on x = 0.
  ASSERT_EQ(generate(vertical, 4.49f, "Vertical").result, kSuccess);
  ASSERT_EQ(vertical.count, 4);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(vertical.x[i], 0.0f);
    EXPECT_NEAR(vertical.z[i], 0.01 + 0.08 * static_cast<double>(i) / 3, 1e-8);
  }

  Scatterers psf;
  // PSF ignores the density and places one reflector at the 40 mm transmit focus.
  ASSERT_EQ(generate(psf, 0.0f, "PSF").result, kSuccess);
  ASSERT_EQ(psf.count, 1);
  EXPECT_EQ(psf.x[0], 0.0f);
  EXPECT_EQ(psf.z[0], 0.04f);
  EXPECT_EQ(psf.amplitude[0], 1.0f);
}

TEST(Phantom, CountsTheLayoutsCannotHoldAreRefused) {
  // With about 31,100 cells in the box, this density asks for 3.5 reflectors, too few for the cyst
  // layout.
  const double fewForCyst = 3.5 / cellsInBox(); // three or four reflectors
  // Counts too small for a line (1.49, 1.2, 0.4), negative, or far too large. Each must fail with
  // the same code and message and leave the set empty.
  const std::pair<float, const char*> cases[] = {
      {1.49f, "Grid"},     {1.2f, "Diagonal"}, {0.4f, "Vertical"},
      {-3.0f, "Vertical"}, {1e6f, "Grid"},     {static_cast<float>(fewForCyst), "Cyst"},
      {-1.0f, "Random"},
  };
  for (const auto& [density, type] : cases) {
    SCOPED_TRACE(type);
    Scatterers set;
    const Generated made = generate(set, density, type);
    EXPECT_EQ(made.result, kInvalidPhantomCount);
    EXPECT_NE(made.output.find("cannot hold"), std::string::npos) << made.output;
    EXPECT_EQ(set.count, 0);
    EXPECT_TRUE(set.amplitude.empty());
  }

  // A probe without a resolution cell gives no finite count.
  Scatterers set;
  // A default Probe with the fetus type; its printed text is captured and discarded.
  set.configure(1.0f, "Fetus", phantomSpace(), Probe{});
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(set.generate(), kInvalidPhantomCount);
  ::testing::internal::GetCapturedStdout();
}

TEST(Phantom, UnknownAndImportTypes) {
  Scatterers unknown;
  const Generated made = generate(unknown, 1.0f, "Spiral");
  // An unknown name still prints the density line before failing.
  EXPECT_EQ(made.result, kUnknownPhantom);
  EXPECT_EQ(made.output, densityLine("1.0", "Spiral"));
  EXPECT_EQ(unknown.count, 0);

  Scatterers import;
  const Generated announced = generate(import, 2.0f, "Import");
  EXPECT_EQ(announced.result, kSuccess);
  // Import ignores the density given, prints it as 0.0, and leaves an empty set when nothing was
  // imported.
  EXPECT_EQ(announced.output, densityLine("0.0", "Import") + "Reflectors already defined\n");
  EXPECT_EQ(import.count, 0);

  // An imported set survives configure("Import") and generate().
  testing::TempDir dir;
  // One reflector at x = 0, y = 0, z = 30 mm with amplitude 2. The words hold the count and the
  // values are stored column by column.
  testing::writeMediumFile(dir.file("set.bin"), {1}, {0.0f, 0.0f, 0.03f, 2.0f});
  Scatterers imported;
  ASSERT_EQ(imported.importFile(dir.file("set.bin"), phantomSpace()), kSuccess);
  const Generated kept = generate(imported, 2.0f, "Import");
  EXPECT_EQ(kept.result, kSuccess);
  // With reflectors already imported, generate() prints nothing and keeps them.
  EXPECT_EQ(kept.output, "");
  ASSERT_EQ(imported.count, 1);
  EXPECT_EQ(imported.amplitude[0], 2.0f);
}

// True only strictly inside the circle in the x-z plane; y is ignored.
bool insideDisc(double x, double z, double cx, double cz, double radius) {
  return std::hypot(x - cx, z - cz) < radius;
}

TEST(Phantom, CystPhantomHasEchoFreeCystsBrightInclusionsAndPointTargets) {
  Scatterers set;
  ASSERT_EQ(generate(set, 0.2f, "Cyst").result, kSuccess);
  // At density 0.2 the box holds about 6,200 reflectors, so more than 5,000 are expected.
  ASSERT_GT(set.count, 5000);
  EXPECT_TRUE(std::is_sorted(set.x.begin(), set.x.end()));
  const double cystRadii[] = {0.003, 0.0025, 0.002, 0.0015, 0.001};
  const double inclusionRadii[] = {0.0005, 0.001, 0.0015, 0.002, 0.0025};
  std::map<float, int> targets;
  double inclusionSum = 0, speckleSum = 0;
  int inclusionCount = 0, speckleCount = 0;
  for (std::size_t i = 0; i < set.x.size(); ++i) {
    // Point targets are recognised by amplitude 20 at x = -15 mm and y = 0. They are counted per
    // depth and left out of the speckle statistics.
    if (set.amplitude[i] == 20.0f && set.x[i] == -0.015f && set.y[i] == 0.0f) {
      ++targets[set.z[i]];
      continue;
    }
    const double x = set.x[i];
    const double z = set.z[i];
    bool inInclusion = false;
    for (int k = 0; k < 5; ++k) {
      const double depth = 0.04 + 0.01 * k;
      // Cysts lie at x = 10 mm and depths 40 to 80 mm, with radii from 3 down to 1 mm. The radius
      // is shrunk by 0.1% so a reflector on the rim, which float rounding may place either side,
      // is not required to be silent.
      if (insideDisc(x, z, 0.010, depth, cystRadii[k] * 0.999)) {
        EXPECT_EQ(set.amplitude[i], 0.0f) << set.x[i] << ", " << set.z[i];
      }
      // Inclusions lie at x = -5 mm at the same depths, with radii from 0.5 up to 2.5 mm.
      inInclusion = inInclusion || insideDisc(x, z, -0.005, depth, inclusionRadii[k]);
    }
    (inInclusion ? inclusionSum : speckleSum) += std::fabs(static_cast<double>(set.amplitude[i]));
    (inInclusion ? inclusionCount : speckleCount) += 1;
  }
  EXPECT_EQ(targets,
            (std::map<float, int>{{0.05f, 1}, {0.06f, 1}, {0.07f, 1}, {0.08f, 1}, {0.09f, 1}}));
  // Mean |g| of a normal deviate is 0.8; the inclusions are ten times brighter.
  ASSERT_GT(inclusionCount, 10);
  // The speckle mean also takes in the silent cyst reflectors. They cover about 2% of the box
  // area, which lowers the mean by well under the 0.1 allowed.
  EXPECT_NEAR(speckleSum / speckleCount, 0.8, 0.1);
  EXPECT_GT(inclusionSum / inclusionCount, 5.0);
}

TEST(Phantom, FetusImageHasTheGreyLevelStatistics) {
  std::map<float, int> histogram;
  for (const auto& row : kFetusImage) {
    for (const float level : row) {
      // Every pixel is a whole grey level between 0 and 255.
      ASSERT_EQ(level, std::floor(level));
      ASSERT_GE(level, 0.0f);
      ASSERT_LE(level, 255.0f);
      ++histogram[level];
    }
  }
  // Twenty distinct levels, 2,177 white pixels, level 107 covering about half the image and about
  // 9,000 black pixels. The fetus test below relies on the white count.
  EXPECT_EQ(histogram.size(), 20u);
  EXPECT_EQ(histogram[255.0f], 2177);
  const auto mostFrequent =
      std::max_element(histogram.begin(), histogram.end(),
                       [](const auto& a, const auto& b) { return a.second < b.second; });
  EXPECT_EQ(mostFrequent->first, 107.0f);
  EXPECT_NEAR(mostFrequent->second, kFetusImageRows * kFetusImageColumns / 2, 5000);
  EXPECT_NEAR(histogram[0.0f], 9000, 900);
}

TEST(Phantom, FetusAmplitudesFollowTheImageAndLeaveTheTableConstant) {
  Scatterers set;
  ASSERT_EQ(generate(set, 0.1f, "Fetus").result, kSuccess);
  ASSERT_GT(set.count, 2000);
  EXPECT_TRUE(std::is_sorted(set.x.begin(), set.x.end()));
  int zeros = 0;
  for (const float a : set.amplitude) {
    // Counts the silent reflectors.
    zeros += a == 0.0f ? 1 : 0;
  }
  // Reflectors in the echo-free fluid are silent: about the fraction of 0 pixels.
  int zeroPixels = 0;
  for (const auto& row : kFetusImage) {
    zeroPixels += static_cast<int>(std::count(std::begin(row), std::end(row), 0.0f));
  }
  const double pixelFraction = zeroPixels / double(kFetusImageRows * kFetusImageColumns);
  // The silent share of reflectors must match the share of black pixels within 0.03.
  EXPECT_NEAR(zeros / double(set.count), pixelFraction, 0.03);
  // The bright levels scale with the number of reflectors, but only in the
  // phantom's own copy of the picture.
  Scatterers again;
  ASSERT_EQ(generate(again, 0.1f, "Fetus").result, kSuccess);
  int bone = 0;
  for (const auto& row : kFetusImage) {
    bone += static_cast<int>(std::count(std::begin(row), std::end(row), 255.0f));
  }
  // After two generations the shared table still holds 2,177 white pixels, so generate() scaled
  // only a copy of it.
  EXPECT_EQ(bone, 2177);
}

} // namespace
} // namespace echo
