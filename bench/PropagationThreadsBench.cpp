// Wall time of one nonlinear GASM field on the 128 x 64 x 512 grid with 701
// march planes (70 mm at 0.1 mm), on one thread and on two. A whole field
// takes minutes, so each count runs fields of kShortPlanes and kLongPlanes
// planes: their difference gives the time of a march plane, and the 701-plane
// time is the short run plus the planes it lacks.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "bench/ThreadComparison.h"
#include "tests/propagation/PropagationSetup.h"

namespace echo {
namespace {

constexpr std::int32_t kFullPlanes = 701;
constexpr std::int32_t kShortPlanes = 3;
constexpr std::int32_t kLongPlanes = 33;

// A 64-element linear array of 0.3 mm pitch and 5 mm height focused at 30 mm
// (40 mm in elevation), a 3-cycle 3 MHz burst of 1 MPa sampled at 40 MHz, an
// attenuating medium with beta = 3.5; peaks resampled onto a two-plane grid,
// nothing stored or written.
double fieldSeconds(std::int32_t nbThreads, std::int32_t nbPlanes) {
  constexpr float kStep = 1e-4f;
  const float depth = kStep * static_cast<float>(nbPlanes - 1);
  test::PropagationCase field;
  field.setGrid(128, 64, 512, kStep, depth);
  field.setAperture(64, 3e-4f, 5e-3f);
  field.setFocus(0.03f, 0.04f);
  field.setBurst(3e6f, 40e6f, 3, 1, 1e6f);
  field.setAttenuation(0.5f, 1.1f);
  field.setBeta(3.5f);
  field.options.reconstructionDas = false;
  field.options.nbThreads = nbThreads;
  field.space.nbZ = 2;
  field.space.zAxis = {0.0f, depth};
  for (std::int32_t i = 0; i < field.space.nbX; ++i) {
    field.space.xAxis.push_back(static_cast<float>(2 * i - 127) * 1.5e-4f);
  }
  const auto start = std::chrono::steady_clock::now();
  if (field.run(false) != kSuccess) {
    std::abort();
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds of a 701-plane field on `nbThreads` threads, from a short and a long run.
double fullFieldSeconds(std::int32_t nbThreads) {
  const double shortRun = fieldSeconds(nbThreads, kShortPlanes);
  const double longRun = fieldSeconds(nbThreads, kLongPlanes);
  const double perPlane = (longRun - shortRun) / (kLongPlanes - kShortPlanes);
  return shortRun + perPlane * (kFullPlanes - kShortPlanes);
}

// Counters: median 701-plane times (s) on one and two threads, and the median
// ratio of the two.
void BM_GasmFieldThreads(benchmark::State& state) {
  bench::compareOneAndTwoThreads(state, fullFieldSeconds);
}
BENCHMARK(BM_GasmFieldThreads)->Iterations(5)->Unit(benchmark::kSecond);

} // namespace
} // namespace echo

BENCHMARK_MAIN();
