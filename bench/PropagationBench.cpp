// Cost of one march step of the GASM and SVEA solvers on a realistic grid,
// against the bare FFT executions the step cannot avoid, and peak memory of a
// one-way field computation against the arrays the solver holds; time and
// peak memory of the free-field mode against the periodic grid.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <malloc.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fftw3.h>

#include "bench/BenchmarkField.h"
#include "bench/ThreadComparison.h"
#include "propagation/FftwArray.h"
#include "propagation/FftwPlan.h"
#include "tests/propagation/PropagationSetup.h"

namespace echo {
namespace {

using bench::kNbT;
using bench::kNbX;
using bench::kNbY;
constexpr std::int32_t kNbF = kNbT / 2 + 1;
// March planes added to the longer of the two runs whose difference is the step.
constexpr std::int32_t kExtraPlanes = 24;

constexpr double kMegabyte = 1024.0 * 1024.0;
constexpr double kSamples = static_cast<double>(kNbX) * kNbY * kNbT;
constexpr double kSpectral = static_cast<double>(kNbX) * kNbY * kNbF;
// Spectral points from 1.5 f0 up (f0 = 3 MHz, fs = 40 MHz: bins 58 ... Nf - 1),
// where SVEA keeps the source-plane spectrum to split its saved peaks.
constexpr double kSpectralAbove = static_cast<double>(kNbX) * kNbY * (kNbF - 58);

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double runSeconds(bool svea, std::int32_t nbPlanes) {
  test::PropagationCase c;
  bench::configureBenchmarkField(c, nbPlanes);
  const Clock::time_point start = Clock::now();
  if (c.run(svea) != kSuccess) {
    std::abort();
  }
  return secondsSince(start);
}

// Seconds of `inverseCount` complex-to-real and one real-to-complex executions
// on the step's grid, with the planning flag of the solver; every input is
// refilled (untimed) because the inverse transform overwrites its input.
double bareTransformSeconds(unsigned flags, std::int32_t inverseCount) {
  FftwArray<double> field(static_cast<std::size_t>(kSamples));
  FftwArray<fftw_complex> spectrum(static_cast<std::size_t>(kSpectral));
  const FftwPlan forward =
      FftwPlan::realToComplex(kNbX, kNbY, kNbT, field.get(), spectrum.get(), flags);
  const FftwPlan inverse =
      FftwPlan::complexToReal(kNbX, kNbY, kNbT, spectrum.get(), field.get(), flags);
  for (std::size_t i = 0; i < field.size(); ++i) {
    field[i] = static_cast<double>(i % 97) - 48.0;
  }
  Clock::time_point start = Clock::now();
  forward.execute();
  double seconds = secondsSince(start);
  FftwArray<fftw_complex> kept(spectrum.size());
  std::copy_n(&spectrum[0][0], 2 * spectrum.size(), &kept[0][0]);
  for (std::int32_t n = 0; n < inverseCount; ++n) {
    std::copy_n(&kept[0][0], 2 * kept.size(), &spectrum[0][0]);
    start = Clock::now();
    inverse.execute();
    seconds += secondsSince(start);
  }
  return seconds;
}

// One march step (the difference of two runs kExtraPlanes planes apart) and
// the bare transforms of one step (averaged over as many repetitions, right
// after the runs), measured in the same iteration. Every march plane is a
// saved plane (saveDz = dz): a SVEA step then brings three spectra to time,
// the field and its two bands, a GASM step the linear and nonlinear parts.
// The machine is shared, so the figures kept are the fastest step, the
// fastest transforms and the median of the per-iteration ratios.
void marchStep(benchmark::State& state, bool svea) {
  const unsigned flags = svea ? FFTW_MEASURE : FFTW_ESTIMATE;
  const std::int32_t inverseCount = svea ? 3 : 2;
  // Untimed first run: FFTW's measured plans are then recalled from its wisdom
  // instead of being measured again in the timed runs.
  runSeconds(svea, 2);
  double fastestStep = 1e30;
  double fastestTransforms = 1e30;
  std::vector<double> ratios;
  for (auto _ : state) {
    const double shortRun = runSeconds(svea, 2);
    const double longRun = runSeconds(svea, 2 + kExtraPlanes);
    const double step = (longRun - shortRun) / kExtraPlanes;
    double transforms = 0;
    for (std::int32_t n = 0; n < kExtraPlanes; ++n) {
      transforms += bareTransformSeconds(flags, inverseCount) / kExtraPlanes;
    }
    fastestStep = std::min(fastestStep, step);
    fastestTransforms = std::min(fastestTransforms, transforms);
    ratios.push_back(step / transforms);
    state.SetIterationTime(step);
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["step_ms"] = 1e3 * fastestStep;
  state.counters["fft_ms"] = 1e3 * fastestTransforms;
  state.counters["step_over_fft"] = ratios[ratios.size() / 2];
}

void gasmStep(benchmark::State& state) { marchStep(state, false); }
void sveaStep(benchmark::State& state) { marchStep(state, true); }

// Largest resident set (bytes) of a child process running `work`. Blocks above
// 128 KiB are mapped for themselves, so that no free heap memory of the parent
// is reused unseen.
double childPeakBytes(const std::function<void()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    work();
    _exit(0);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

// A new temporary directory for the field files of a benchmark; empty (and
// the benchmark skipped) when none can be made.
std::string temporaryDirectory(benchmark::State& state) {
  std::string directory =
      (std::filesystem::temp_directory_path() / "echosim-bench-XXXXXX").string();
  if (mkdtemp(directory.data()) == nullptr) {
    state.SkipWithError("no temporary directory");
    return {};
  }
  return directory;
}

// Peak memory of a one-way field computation (three planes, the field file
// written to a temporary directory) above the resident set of the process
// before it, against the arrays the solver holds per call.
void peakMemory(benchmark::State& state, bool svea) {
  const std::string directory = temporaryDirectory(state);
  if (directory.empty()) {
    return;
  }
  double baseline = 0;
  double peak = 0;
  for (auto _ : state) {
    baseline = childPeakBytes([] {});
    peak = childPeakBytes([&] {
      test::PropagationCase c;
      bench::configureBenchmarkField(c, 3);
      c.options.doOneWayField = true;
      c.field.filePath = directory + "/field.bin";
      if (c.run(svea) != kSuccess) {
        std::abort();
      }
    });
  }
  std::filesystem::remove_all(directory);
  // The arrays one call holds: GASM, the workspace (two spectra of Nx Ny Nf
  // values), the real plane and five single-precision spectral tables; SVEA,
  // six double-precision spectral arrays (the sixth holds the spectrum of a
  // band of the saved plane), the source-plane spectrum from 1.5 f0 up, two
  // real planes and the attenuation factors of every spectral point.
  const double listed = svea ? (6 * 16 + 8) * kSpectral + 16 * kSpectralAbove + 2 * 8 * kSamples
                             : 2 * 16 * kSpectral + 8 * kSamples + 5 * 8 * kSpectral;
  state.counters["peak_MB"] = (peak - baseline) / kMegabyte;
  state.counters["listed_MB"] = listed / kMegabyte;
  state.counters["peak_over_listed"] = (peak - baseline) / listed;
}

void gasmMemory(benchmark::State& state) { peakMemory(state, false); }
void sveaMemory(benchmark::State& state) { peakMemory(state, true); }

// The field of the free-field comparison: the array above at 1 MHz focused at
// 50 mm, where the margin of the free field is widest (three wavelengths, 15
// columns a side: transforms on 160 x 96 columns).
constexpr std::int32_t kFullPlanes = 701;
constexpr std::int32_t kShortPlanes = 3;
constexpr std::int32_t kLongPlanes = 27;

void configureFreeFieldCase(test::PropagationCase& c, std::int32_t nbPlanes, bool freeField) {
  bench::configureBenchmarkField(c, nbPlanes);
  c.setFocus(0.05f, 0.04f);
  c.setBurst(1e6f, 40e6f, 3, 1, 1e6f);
  c.options.freeField = freeField;
}

double fieldSeconds(bool svea, bool freeField, std::int32_t nbPlanes) {
  test::PropagationCase c;
  configureFreeFieldCase(c, nbPlanes, freeField);
  const Clock::time_point start = Clock::now();
  if (c.run(svea) != kSuccess) {
    std::abort();
  }
  return secondsSince(start);
}

// Seconds of a 701-plane field (70 mm at 0.1 mm), set-up and planning
// included: a whole field takes minutes, so it is the short run plus the
// planes it lacks at the time per plane of a short and a long run.
double fullFieldSeconds(bool svea, bool freeField) {
  const double shortRun = fieldSeconds(svea, freeField, kShortPlanes);
  const double longRun = fieldSeconds(svea, freeField, kLongPlanes);
  const double perPlane = (longRun - shortRun) / (kLongPlanes - kShortPlanes);
  return shortRun + perPlane * (kFullPlanes - kShortPlanes);
}

// Time of the free-field mode against the periodic grid, both modes in every
// iteration so that they meet the same load of the shared machine; counters:
// the median 701-plane times (s) and the median per-iteration ratio.
void freeFieldTime(benchmark::State& state, bool svea) {
  // Untimed first runs: measured plans are then recalled from FFTW's wisdom,
  // as in a run of several lines.
  fieldSeconds(svea, false, kShortPlanes);
  fieldSeconds(svea, true, kShortPlanes);
  std::vector<double> periodic;
  std::vector<double> freeField;
  std::vector<double> ratios;
  for (auto _ : state) {
    periodic.push_back(fullFieldSeconds(svea, false));
    freeField.push_back(fullFieldSeconds(svea, true));
    ratios.push_back(freeField.back() / periodic.back());
  }
  state.counters["periodic_s"] = bench::median(periodic);
  state.counters["free_field_s"] = bench::median(freeField);
  state.counters["ratio"] = bench::median(ratios);
}

void gasmFreeFieldTime(benchmark::State& state) { freeFieldTime(state, false); }
void sveaFreeFieldTime(benchmark::State& state) { freeFieldTime(state, true); }

// Peak memory of a one-way field computation (three planes) in free field
// against the periodic grid, above the resident set of an empty child.
void freeFieldMemory(benchmark::State& state, bool svea) {
  const std::string directory = temporaryDirectory(state);
  if (directory.empty()) {
    return;
  }
  const auto peakOf = [&](bool freeField) {
    return childPeakBytes([&] {
      test::PropagationCase c;
      configureFreeFieldCase(c, kShortPlanes, freeField);
      c.options.doOneWayField = true;
      c.field.filePath = directory + "/field.bin";
      if (c.run(svea) != kSuccess) {
        std::abort();
      }
    });
  };
  double baseline = 0;
  double periodic = 0;
  double freeField = 0;
  for (auto _ : state) {
    baseline = childPeakBytes([] {});
    periodic = peakOf(false) - baseline;
    freeField = peakOf(true) - baseline;
  }
  std::filesystem::remove_all(directory);
  state.counters["periodic_MB"] = periodic / kMegabyte;
  state.counters["free_field_MB"] = freeField / kMegabyte;
  state.counters["ratio"] = freeField / periodic;
}

void gasmFreeFieldMemory(benchmark::State& state) { freeFieldMemory(state, false); }
void sveaFreeFieldMemory(benchmark::State& state) { freeFieldMemory(state, true); }

// Memory first, while the process itself holds nothing large.
BENCHMARK(gasmMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(sveaMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gasmFreeFieldMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(sveaFreeFieldMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(gasmStep)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(sveaStep)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(gasmFreeFieldTime)->Iterations(5)->Unit(benchmark::kSecond);
BENCHMARK(sveaFreeFieldTime)->Iterations(5)->Unit(benchmark::kSecond);

} // namespace
} // namespace echo

BENCHMARK_MAIN();
