#include "propagation/FftwPlan.h"

#include <algorithm>

namespace echo {

namespace {

// Plans made while it lives share their transforms among nbThreads threads;
// plans made elsewhere (FFTW called directly) stay on one thread.
class ThreadedPlanning {
public:
  explicit ThreadedPlanning(std::int32_t nbThreads) {
    // FFTW's thread support is started once per process, before any threaded
    // plan; when it cannot start, every plan runs on one thread.
    static const bool threadsReady = fftw_init_threads() != 0;
    active_ = threadsReady && nbThreads > 1;
    if (active_) {
      fftw_plan_with_nthreads(nbThreads);
    }
  }
  ~ThreadedPlanning() {
    if (active_) {
      fftw_plan_with_nthreads(1);
    }
  }
  ThreadedPlanning(const ThreadedPlanning&) = delete;
  ThreadedPlanning& operator=(const ThreadedPlanning&) = delete;

private:
  bool active_ = false;
};

} // namespace

FftwPlan FftwPlan::realToComplex(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, double* in,
                                 fftw_complex* out, unsigned flags, std::int32_t nbThreads) {
  const ThreadedPlanning planning(nbThreads);
  return FftwPlan(fftw_plan_dft_r2c_3d(nbX, nbY, nbT, in, out, flags));
}

FftwPlan FftwPlan::complexToReal(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                                 fftw_complex* in, double* out, unsigned flags,
                                 std::int32_t nbThreads) {
  const ThreadedPlanning planning(nbThreads);
  return FftwPlan(fftw_plan_dft_c2r_3d(nbX, nbY, nbT, in, out, flags));
}

} // namespace echo
