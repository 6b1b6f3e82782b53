#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SmallSimulation.h"
#include "io/NlrfFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

std::vector<float> lineSamples(const std::string& fileName) {
  std::vector<float> samples;
  NlrfReader reader;
  if (reader.open(fileName, 1) != kSuccess) {
    return samples;
  }
  samples.resize(static_cast<std::size_t>(reader.nbSamples()) *
                 static_cast<std::size_t>(reader.nbChannels()));
  reader.read(samples.data(), static_cast<std::int64_t>(samples.size()));
  return samples;
}

double amplitudeAt(const std::vector<float>& x, double f, double fs) {
  std::complex<double> sum;
  for (std::size_t n = 0; n < x.size(); ++n) {
    sum += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * std::numbers::pi * f * n / fs);
  }
  return std::abs(sum);
}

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
  {
    std::FILE* file = std::fopen(dir.file("beta.bin").c_str(), "wb");
    const std::int32_t size[2] = {2, 2};
    const float values[4] = {3.5f, 3.5f, 3.5f, 3.5f};
    std::fwrite(size, sizeof size, 1, file);
    std::fwrite(values, sizeof values, 1, file);
    std::fclose(file);
  }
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
    const std::vector<float> line = lineSamples(dir.file("nlrf_file/img_line002.nlrf"));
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
