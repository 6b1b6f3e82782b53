// Wall time of one nonlinear GASM field on the 128 x 64 x 512 grid with 701
// march planes (70 mm at 0.1 mm), on one thread and on two. A whole field
// takes minutes, so each count runs fields of kShortPlanes and kLongPlanes
// planes: their difference gives the time of a march plane, and the 701-plane
// time is the short run plus the planes it lacks.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>

#include "bench/BenchmarkField.h"
#include "bench/ThreadComparison.h"

namespace echo {
namespace {

constexpr std::int32_t kFullPlanes = 701;
constexpr std::int32_t kShortPlanes = 3;
constexpr std::int32_t kLongPlanes = 33;

// Wall time of the benchmark field over `nbPlanes` planes on `nbThreads` threads.
double fieldSeconds(std::int32_t nbThreads, std::int32_t nbPlanes) {
  test::PropagationCase field;
  bench::configureBenchmarkField(field, nbPlanes);
  field.options.nbThreads = nbThreads;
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
