#include <cmath>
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

struct HarmonicCase {
  float cycles;
  float pressure; // Pa
};

// Both solvers hand the echo synthesis the same physics: the fundamental and
// the generated second harmonic at the scatterer. The second-harmonic to
// fundamental ratio of an RF line of a focused array is the same, whichever
// solver propagated the field, within 1.5 dB.
class HarmonicOfBothSolvers : public ::testing::TestWithParam<HarmonicCase> {};

TEST_P(HarmonicOfBothSolvers, GiveTheSameEchoRatio) {
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "nlrf_file");
  SmallSimulation simulation;
  simulation.probe.nbCycles = GetParam().cycles;
  simulation.probe.initialPressure = GetParam().pressure;
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {14e-3f});
  writeUniformBeta(dir.file("beta.bin"), 3.5f);
  const double f0 = simulation.probe.centralFrequency;
  const double fs = simulation.probe.samplingFrequency;
  auto ratioDb = [&](bool svea) {
    simulation.options.useSvea = svea;
    simulation.writeSettings(dir.path().string());
    const ProgramRun run = runProgram(
        "echosim",
        "--path save_settings.txt --scatterers scat.bin --i_line 2 --nonlinearity beta.bin",
        dir.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    const std::vector<float> line = readLine(dir.file("nlrf_file/img_line002.nlrf")).samples;
    return 20 * std::log10(amplitudeAt(line, 2 * f0, fs) / amplitudeAt(line, f0, fs));
  };
  const double gasm = ratioDb(false);
  const double svea = ratioDb(true);
  EXPECT_NEAR(svea, gasm, 1.5) << "GASM " << gasm << " dB, SVEA " << svea << " dB";
}

INSTANTIATE_TEST_SUITE_P(Pulses, HarmonicOfBothSolvers,
                         ::testing::Values(HarmonicCase{3.0f, 250e3f}, HarmonicCase{3.0f, 1e6f},
                                           HarmonicCase{6.0f, 250e3f}, HarmonicCase{6.0f, 1e6f}),
                         [](const ::testing::TestParamInfo<HarmonicCase>& c) {
                           return std::to_string(static_cast<int>(c.param.cycles)) + "CyclesAt" +
                                  std::to_string(static_cast<int>(c.param.pressure / 1e3f)) + "kPa";
                         });

} // namespace
} // namespace echo::testing
