// Cost of the RF synthesis of one realistic line: 64 elements of 0.2 mm x 5 mm
// (26 elevation slices each), 10,000 scatterers under the line, about 3,000
// samples per trace at 40 MHz; and of a dense line, 1,000,000 scatterers
// under 48 active elements, on 1 and 2 threads.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "bench/ThreadComparison.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/WorkerPool.h"
#include "medium/Scatterers.h"
#include "propagation/PressureField.h"
#include "rf/Convolution.h"
#include "rf/LineSynthesis.h"
#include "rf/ScattererIntegration.h"

namespace {

using namespace echo;

// The default line has 64 elements and 10,000 scatterers; the dense line has 48 elements and
// 1,000,000 scatterers.
constexpr std::int32_t kElements = 64;
constexpr std::int32_t kScatterers = 10000;
constexpr std::int32_t kDenseElements = 48;
constexpr std::int32_t kDenseScatterers = 1000000;

// Owns every input of one line synthesis. input() bundles the members afresh on each call, so a
// change made between calls, such as options.nbThreads in BM_DenseLineThreads, is seen by the next
// call.
struct RealisticLine {
  Probe probe;
  Space space;
  SimulationOptions options;
  PressureField field;
  Scatterers scatterers;
  MessageLog log;
  std::vector<float> channels;
  std::vector<float> output;

  explicit RealisticLine(std::int32_t nbElements = kElements,
                         std::int32_t nbScatterers = kScatterers) {
    log.setLevel(0);
    probe.soundSpeed = 1540.0f;
    probe.centralFrequency = 3.5e6f;
    probe.samplingFrequency = 40.0e6f;
    probe.pitch = 0.25e-3f;
    probe.kerf = 0.05e-3f;
    probe.elementWidth = 0.2e-3f;
    probe.height = 5.0e-3f;
    probe.nbElements = nbElements;
    probe.nbActiveElements = nbElements;
    probe.nbLines = 1;
    probe.transmitFocusZ = 30.0e-3f;
    probe.attenuationReference = 0.5f;
    probe.gammaCoefficient = 1.0f;
    // Elements are centred on x = 0 at x_j = (j - (n - 1) / 2) pitch; with 64 elements the ends
    // are at -31.5 x 0.25 mm = -7.875 mm and +7.875 mm.
    for (std::int32_t j = 0; j < nbElements; ++j) {
      probe.elementPositions.push_back(
          {(static_cast<float>(j) - static_cast<float>(nbElements - 1) * 0.5f) * probe.pitch,
           0.0f});
    }
    probe.linePositions = {0.0f};
    probe.apodizationRx.assign(static_cast<std::size_t>(nbElements), 1.0f);
    probe.transmitSignalLength = 60;
    for (std::int32_t k = 0; k < probe.transmitSignalLength; ++k) {
      // A 60-sample pulse under a Gaussian window centred at sample 29.5. At 0.55 rad per sample
      // and 40 MHz the carrier is 0.55 x 40e6 / 2 pi, about 3.5 MHz, the central frequency. The
      // harmonic pulse runs at twice that rate.
      const double u = k - 29.5;
      const double window = std::exp(-u * u / 200.0);
      probe.transmitSignal.push_back(static_cast<float>(window * std::cos(0.55 * u)));
      probe.transmitSignalHarmonic.push_back(static_cast<float>(window * std::cos(1.1 * u)));
    }

    space.zMin = 5.0e-3f;
    space.zMax = 60.0e-3f;
    space.nbT = 200;
    space.nbSamples = 3100;
    space.nbX = nbElements;
    const float lastX = probe.elementPositions.back().x;
    // Evenly spans -lastX to +lastX, which puts each column on an element position (spacing one
    // pitch). Dividing by nbElements - 1 needs at least two elements.
    for (std::int32_t i = 0; i < nbElements; ++i) {
      space.xAxis.push_back(
          (2.0f * static_cast<float>(i) / static_cast<float>(nbElements - 1) - 1.0f) * lastX);
    }

    field.nbX = nbElements;
    field.nbY = 1;
    field.nbPlanes = 111;
    field.xAxis = space.xAxis;
    field.yAxis = {0.0f};
    for (std::int32_t l = 0; l < field.nbPlanes; ++l) {
      // The 111 planes are 0.5 mm apart: 5 mm + 110 x 0.5 mm = 60 mm, so they cover zMin to zMax
      // exactly.
      field.planeZ.push_back(space.zMin + static_cast<float>(l) * 0.5e-3f);
    }
    // Constant peaks at every column and plane, the nonlinear part ten times below the linear one.
    field.peakLinear.assign(static_cast<std::size_t>(nbElements * field.nbPlanes), 1.0e5f);
    field.peakNonlinear.assign(static_cast<std::size_t>(nbElements * field.nbPlanes), 1.0e4f);

    // Scatterers spread over the window, sorted by x, inside the field.
    std::mt19937 generator(3);
    // Lateral draws stay within the x axis, so every scatterer lies inside the field. Elevation is
    // within +/-0.1 mm.
    std::uniform_real_distribution<float> lateral(space.xAxis.front(), space.xAxis.back());
    std::uniform_real_distribution<float> elevation(-0.1e-3f, 0.1e-3f);
    std::uniform_real_distribution<float> depth(space.zMin, space.zMax);
    std::normal_distribution<float> amplitude(0.0f, 1.0f);
    std::vector<float> xs(static_cast<std::size_t>(nbScatterers));
    for (float& x : xs) {
      x = lateral(generator);
    }
    // Only x is sorted. y, z and amplitude are drawn afterwards in scatterer order, so the fixed
    // seed gives the same set on every run.
    std::sort(xs.begin(), xs.end());
    scatterers.count = nbScatterers;
    for (const float x : xs) {
      scatterers.x.push_back(x);
      scatterers.y.push_back(elevation(generator));
      scatterers.z.push_back(depth(generator));
      scatterers.amplitude.push_back(amplitude(generator));
    }
    // After resetSelection() the window is set by hand to span all scatterers, first 0 to last
    // count - 1.
    scatterers.resetSelection();
    scatterers.windowFirst = 0;
    scatterers.windowLast = nbScatterers - 1;
    scatterers.windowCount = nbScatterers;

    // One trace of nbSamples per element: 64 x 3,100 = 198,400 values.
    channels.assign(static_cast<std::size_t>(nbElements * space.nbSamples), 0.0f);
    output.assign(static_cast<std::size_t>(space.nbSamples), 0.0f);
  }

  LineSynthesis input() { return {probe, space, scatterers, options, field, log}; }
};

// Integration step followed by the convolution step, on one thread.
void BM_IntegrateAndConvolve(benchmark::State& state) {
  RealisticLine line;
  WorkerPool pool(1);
  for (auto _ : state) {
    // DoNotOptimize keeps the result and ClobberMemory keeps the writes into channels, so neither
    // can be dropped.
    benchmark::DoNotOptimize(integrateScatterers(line.input(), 0, line.channels.data(), pool));
    benchmark::ClobberMemory();
  }
  // scatterer x element x elevation-slice contributions, including the
  // convolution time (see BM_ConvolutionStep for that share)
  state.counters["contributions"] =
      benchmark::Counter(static_cast<double>(kScatterers) * kElements * 26,
                         benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_IntegrateAndConvolve)->Unit(benchmark::kMillisecond);

// Convolution step alone: 64 elements x 2 pulses of 60 samples over 3,100
// samples, on one thread.
void BM_ConvolutionStep(benchmark::State& state) {
  RealisticLine line;
  WorkerPool pool(1);
  // Two responses per element, for the two pulses: 2 x 64 x 3,100 = 396,800 values in [-1, 1),
  // seeded with 5.
  std::vector<float> impulseResponses(
      static_cast<std::size_t>(2 * kElements * line.space.nbSamples));
  std::mt19937 generator(5);
  std::uniform_real_distribution<float> value(-1.0f, 1.0f);
  for (float& v : impulseResponses) {
    v = value(generator);
  }
  for (auto _ : state) {
    convolveWithTransmitPulses(line.input(), impulseResponses.data(), line.channels.data(), pool);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ConvolutionStep)->Unit(benchmark::kMillisecond);

// The whole line: selection, integration, convolution and dynamic focusing,
// on one thread.
void BM_SynthesizeRfLine(benchmark::State& state) {
  RealisticLine line;
  // The thread count goes through the options here; the two steps above are handed a one-thread
  // WorkerPool directly.
  line.options.nbThreads = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(synthesizeRfLine(line.input(), line.channels.data(),
                                              line.output.data(), line.probe.apodizationRx.data(),
                                              0));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SynthesizeRfLine)->Unit(benchmark::kMillisecond);

// The dense line. Counters: median wall times per line (s) on one and two
// threads, and the median ratio of the two.
void BM_DenseLineThreads(benchmark::State& state) {
  RealisticLine line(kDenseElements, kDenseScatterers);
  // Called with each thread count. It sets the options before input() bundles them and returns the
  // wall seconds of one line. The same channels and output buffers are reused across calls.
  bench::compareOneAndTwoThreads(state, [&line](std::int32_t threads) {
    line.options.nbThreads = threads;
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(synthesizeRfLine(line.input(), line.channels.data(),
                                              line.output.data(), line.probe.apodizationRx.data(),
                                              0));
    benchmark::ClobberMemory();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  });
}
BENCHMARK(BM_DenseLineThreads)->Iterations(5)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
