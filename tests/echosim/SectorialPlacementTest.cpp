/*
 * Checks that a curved-array run of echosim (`--sectorial 40`) images along its radii. A single
 * reflector is placed 12 mm beyond the array's arc on the radius of one line. Each written line's
 * RF energy is summed. A parabola through that line and its two neighbours must peak within a
 * tenth of a line spacing of it. This is checked for an even and an odd line count.
 */
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "RfLineFiles.h"
#include "SmallSimulation.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

double lineEnergy(const std::string& fileName) {
  double energy = 0;
  for (const float v : readLine(fileName).samples) {
    energy += static_cast<double>(v) * static_cast<double>(v);
  }
  return energy;
}

// A curved array images along its radii: a reflector on the radius of one
// line is heard best by that line, and its two neighbours hear it alike, for
// even and odd line counts.
class CurvedArrayLines : public ::testing::TestWithParam<int> {};

TEST_P(CurvedArrayLines, ReflectorOnARadiusPeaksOnItsLine) {
  const int nbLines = GetParam();
  // With integer division, 8 lines give target 5 and 9 lines give target 5 too.
  const int target = nbLines / 2 + 1;
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "nlrf_file");
  SmallSimulation simulation;
  simulation.probe.nbLines = nbLines;
  simulation.probe.attenuationReference = 0.0f;
  const double radius = 40e-3;
  const double pitch = simulation.probe.pitch;
  // This is the angle between adjacent lines: 2·acos(√(R² − p²/4)/R) equals 2·asin(p/2R), the
  // angle a chord of one pitch subtends. For p = 0.3 mm and R = 40 mm it is about 0.0075 rad.
  const double step = 2 * std::acos(std::sqrt(radius * radius - 0.25 * pitch * pitch) / radius);
  // target − nbLines/2 is 1 for both 8 and 9 lines, so the reflector sits one step off the axis.
  const double angle = (target - nbLines / 2) * step;
  const double depth = 12e-3;
  // The arc's centre of curvature is at z = −R with its apex at z = 0. (R + depth)·(sin a, cos a)
  // − (0, R) therefore lies `depth` below the arc along the radius at angle a.
  SmallSimulation::writeScatterers(
      dir.file("scat.bin"), {static_cast<float>((radius + depth) * std::sin(angle))},
      {static_cast<float>((radius + depth) * std::cos(angle) - radius)});
  simulation.writeSettings(dir.path().string());
  const ProgramRun run =
      runProgram("echosim", "--path save_settings.txt --scatterers scat.bin --sectorial 40",
                 dir.path().string());
  ASSERT_EQ(run.status, 0) << run.output;

  std::vector<double> energy;
  for (int line = 1; line <= nbLines; ++line) {
    char name[64];
    // Line files are numbered from 1 with three digits, e.g. img_line005.nlrf. So energy index i
    // holds file line i + 1.
    std::snprintf(name, sizeof name, "nlrf_file/img_line%03d.nlrf", line);
    energy.push_back(lineEnergy(dir.file(name)));
  }
  // Parabolic peak through the strongest line and its neighbours.
  const auto best = static_cast<std::size_t>(target);
  // These two checks make the curvature below negative, so the vertex formula never divides by
  // zero.
  ASSERT_GT(energy[best], energy[best - 1]);
  ASSERT_GT(energy[best], energy[best + 1]);
  const double curvature = energy[best - 1] - 2 * energy[best] + energy[best + 1];
  // This gives the vertex of the parabola through (−1, e₋), (0, e₀), (+1, e₊). For energies 2, 4,
  // 1: curvature −5, offset 0.5·1/−5 = −0.1, a tenth of a spacing toward the lower line.
  const double offset = 0.5 * (energy[best - 1] - energy[best + 1]) / curvature;
  // A positive offset means the vertex lies toward best + 1.
  EXPECT_NEAR(offset, 0.0, 0.1) << "the echo peaks between lines " << best << " and "
                                << best + (offset > 0 ? 1 : -1);
}

// The name generator makes the instances read "8Lines" and "9Lines".
INSTANTIATE_TEST_SUITE_P(LineCounts, CurvedArrayLines, ::testing::Values(8, 9),
                         [](const ::testing::TestParamInfo<int>& count) {
                           return std::to_string(count.param) + "Lines";
                         });

} // namespace
} // namespace echo::testing
