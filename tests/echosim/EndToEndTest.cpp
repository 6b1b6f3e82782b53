#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "RfLineFiles.h"
#include "SmallSimulation.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace echo::testing {
namespace {

std::size_t peakIndex(const std::vector<float>& x) {
  std::size_t best = 0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    if (std::fabs(x[n]) > std::fabs(x[best])) {
      best = n;
    }
  }
  return best;
}

class EchosimEndToEnd : public ::testing::Test {
protected:
  void SetUp() override { std::filesystem::create_directory(dir.path() / "nlrf_file"); }

  // Writes the settings and runs line `line`; returns the line file.
  RfLine simulateLine(const std::string& extraArguments, int line = 2) {
    simulation.writeSettings(dir.path().string());
    if (!optionalBlock.empty()) {
      std::FILE* settings = std::fopen(dir.file("save_settings.txt").c_str(), "a");
      std::fputs(optionalBlock.c_str(), settings);
      std::fclose(settings);
    }
    const ProgramRun run = runProgram("echosim",
                                      "--path save_settings.txt --scatterers scat.bin --i_line " +
                                          std::to_string(line) + " " + extraArguments,
                                      dir.path().string());
    EXPECT_EQ(run.status, 0) << run.output;
    char name[64];
    std::snprintf(name, sizeof name, "nlrf_file/img_line%03d.nlrf", line);
    return readLine(dir.file(name));
  }

  TempDir dir;
  SmallSimulation simulation;
  std::string optionalBlock; // settings lines 44-48, appended when not empty
};

// Quasi-linear theory: the nonlinear part of the transmitted pressure grows
// with the square of the source amplitude, the fundamental linearly, so the
// second-harmonic to fundamental ratio of the echo doubles when the pressure
// doubles. A narrow-band pulse keeps the fundamental out of the 2 f0 band.
TEST_F(EchosimEndToEnd, SecondHarmonicRatioDoublesWithThePressure) {
  simulation.probe.nbCycles = 6.0f;
  simulation.probe.attenuationReference = 0.0f;
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {14e-3f});
  writeUniformBeta(dir.file("beta.bin"), 3.5f);
  const double f0 = simulation.probe.centralFrequency;
  const double fs = simulation.probe.samplingFrequency;
  auto ratio = [&](float pressure, const std::string& options) {
    simulation.probe.initialPressure = pressure;
    const RfLine line = simulateLine(options);
    return amplitudeAt(line.samples, 2 * f0, fs) / amplitudeAt(line.samples, f0, fs);
  };
  const double low = ratio(200e3f, "--nonlinearity beta.bin");
  const double high = ratio(400e3f, "--nonlinearity beta.bin");
  EXPECT_NEAR(high / low, 2.0, 0.1) << low << " " << high;

  // Without a nonlinear-parameter map the echo has no harmonic part: the line
  // scales exactly with the pressure.
  const double linearLow = ratio(200e3f, "");
  const double linearHigh = ratio(400e3f, "");
  EXPECT_NEAR(linearHigh / linearLow, 1.0, 1e-4);
  EXPECT_LT(linearLow, 0.2 * low);
}

// The delay-and-sum reconstruction on the stored field and the spatial
// impulse response place the echo of a point at the same time, within the
// length of the transmitted pulse.
TEST_F(EchosimEndToEnd, DelayAndSumAndImpulseResponseAgreeOnArrivalTime) {
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {12e-3f});
  const RfLine impulseResponse = simulateLine("");
  simulation.options.reconstructionDas = true;
  const RfLine delayAndSum = simulateLine("");
  ASSERT_FALSE(impulseResponse.samples.empty());
  ASSERT_EQ(impulseResponse.samples.size(), delayAndSum.samples.size());
  const double pulseSamples = double{simulation.probe.nbCycles} /
                              double{simulation.probe.centralFrequency} *
                              double{simulation.probe.samplingFrequency};
  const double expected = 2.0 * (12e-3 - double{simulation.space.zMin}) /
                          double{simulation.probe.soundSpeed} *
                          double{simulation.probe.samplingFrequency};
  const double sir = static_cast<double>(peakIndex(impulseResponse.samples));
  const double das = static_cast<double>(peakIndex(delayAndSum.samples));
  EXPECT_NEAR(sir, das, pulseSamples);
  EXPECT_NEAR(sir, expected + pulseSamples / 2, pulseSamples);
}

// Every scan type and both reconstructions write a line of nbRfChannels x
// nbSamples floats after the 18-word header.
TEST_F(EchosimEndToEnd, EveryScanTypeWritesItsLine) {
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f, 0.6e-3f}, {8e-3f, 12e-3f});
  const struct {
    const char* name;
    const char* options;
    bool sectorial;
    bool das;
    int channels;
  } cases[] = {
      {"linear", "", false, false, 1},
      {"linear delay and sum", "", false, true, 1},
      {"sectorial", "--sectorial 40", true, false, 1},
      {"phased array", "--phasedarray 20", false, false, 1},
      {"phased array delay and sum", "--phasedarray 20", false, true, 1},
  };
  for (const auto& c : cases) {
    simulation.options.reconstructionDas = c.das;
    const RfLine line = simulateLine(c.options);
    ASSERT_FALSE(line.samples.empty()) << c.name;
    EXPECT_EQ(line.header[10], static_cast<float>(c.channels)) << c.name;
    EXPECT_EQ(line.samples.size(), static_cast<std::size_t>(line.header[9]) * c.channels) << c.name;
    bool any = false;
    for (float v : line.samples) {
      any = any || v != 0.0f;
    }
    EXPECT_TRUE(any) << c.name << ": the echoes are missing";
  }
  simulation.options.reconstructionDas = false;
  // Steered plane waves keep one beamformed trace per element position.
  optionalBlock = "1 :phased array\n0 :\n0 :\n0 :\n1 :plane wave\n";
  const RfLine planeWave = simulateLine("--phasedarray 10");
  EXPECT_EQ(planeWave.header[10], 8.0f);
  EXPECT_EQ(planeWave.samples.size(), static_cast<std::size_t>(planeWave.header[9]) * 8);
  optionalBlock.clear();
  simulation.options.savePrebeamformed = true;
  const RfLine perElement = simulateLine("");
  EXPECT_EQ(perElement.header[10], 8.0f);
  EXPECT_EQ(perElement.samples.size(), static_cast<std::size_t>(perElement.header[9]) * 8);
}

// A line whose file cannot be created is reported by name, whatever the log
// level, and the run goes on with the other lines but fails.
// The destination is prepared before the first propagation: a missing one is
// created, one that cannot take files ends the run before anything is computed.
TEST_F(EchosimEndToEnd, DestinationIsCreatedOrRefusedBeforeComputing) {
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
  simulation.writeSettings(dir.path().string());
  const ProgramRun created = runProgram(
      "echosim", "--path save_settings.txt --scatterers scat.bin --i_line 2 --dest_path new/sub",
      dir.path().string());
  EXPECT_EQ(created.status, 0) << created.output;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "new/sub/img_line002.nlrf"));

  std::ofstream(dir.file("blocked")) << "a file where the directory should be";
  const ProgramRun refused =
      runProgram("echosim", "--path save_settings.txt --scatterers scat.bin --dest_path blocked",
                 dir.path().string());
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(refused.output, "Cannot write the RF lines (./blocked/img_line001.nlrf) into "
                            "./blocked: Not a directory\nDestination ERROR_DIRECTORY\n");
}

TEST_F(EchosimEndToEnd, AbsoluteDestinationIsUsedAsGiven) {
  SmallSimulation::writeScatterers(dir.file("scat.bin"), {0.0f}, {10e-3f});
  TempDir destination;
  simulation.writeSettings(dir.path().string());
  const ProgramRun run = runProgram("echosim",
                                    "--path save_settings.txt --scatterers scat.bin --i_line 1 "
                                    "--dest_path " +
                                        destination.path().string(),
                                    dir.path().string());
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_TRUE(std::filesystem::exists(destination.path() / "img_line001.nlrf"));
}

} // namespace
} // namespace echo::testing
