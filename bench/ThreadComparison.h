#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace echo::bench {

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : 0.5 * (values[middle - 1] + values[middle]);
}

// Wall seconds of the same work on one thread, then on two, in every
// iteration, so that both counts meet the same load of a shared machine;
// `secondsOn(threads)` runs the work once. Counters: the median times (s) and
// the median of the per-iteration ratios of the 2-thread time to the 1-thread
// time.
template <class Work> void compareOneAndTwoThreads(benchmark::State& state, Work secondsOn) {
  std::vector<double> one;
  std::vector<double> two;
  std::vector<double> ratios;
  for (auto _ : state) {
    one.push_back(secondsOn(std::int32_t{1}));
    two.push_back(secondsOn(std::int32_t{2}));
    ratios.push_back(two.back() / one.back());
  }
  state.counters["one_thread_s"] = median(one);
  state.counters["two_threads_s"] = median(two);
  state.counters["ratio"] = median(ratios);
}

} // namespace echo::bench
