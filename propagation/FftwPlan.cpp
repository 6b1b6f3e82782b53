/*
 * Builds the FFTW plans that FftwPlan owns. Each plan is made inside a ThreadedPlanning scope that
 * sets the planner's thread count and restores one thread afterwards. The 3-D factories use FFTW's
 * basic interface. The banded factories split the same transform into batched 1-D transforms along
 * t and a guru 2-D transform over (x, y) limited to the low bins. Every spectrum uses the
 * row-major half-spectrum layout, with Nf = Nt/2 + 1 complex values per trace.
 */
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
      // Restoring one thread keeps the setting from reaching plans made outside this scope.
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

FftwPlan FftwPlan::tracesToSpectra(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, double* in,
                                   fftw_complex* out, unsigned flags, std::int32_t nbThreads) {
  const ThreadedPlanning planning(nbThreads);
  const int length[1] = {nbT};
  // These are Nx*Ny contiguous transforms of length Nt. Inputs lie Nt reals apart and outputs Nf
  // complex values apart; for example, Nt = 8 gives Nf = 5.
  return FftwPlan(fftw_plan_many_dft_r2c(1, length, nbX * nbY, in, nullptr, 1, nbT, out, nullptr, 1,
                                         nbT / 2 + 1, flags));
}

FftwPlan FftwPlan::spectraToTraces(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                                   fftw_complex* in, double* out, unsigned flags,
                                   std::int32_t nbThreads) {
  const ThreadedPlanning planning(nbThreads);
  const int length[1] = {nbT};
  // This is the reverse layout of tracesToSpectra. FFTW's complex-to-real transforms may overwrite
  // their input spectrum.
  return FftwPlan(fftw_plan_many_dft_c2r(1, length, nbX * nbY, in, nullptr, 1, nbT / 2 + 1, out,
                                         nullptr, 1, nbT, flags));
}

FftwPlan FftwPlan::lateral(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                           std::int32_t nbBins, fftw_complex* data, int sign, unsigned flags,
                           std::int32_t nbThreads) {
  const ThreadedPlanning planning(nbThreads);
  const int nbF = nbT / 2 + 1;
  // Strides count complex elements: x advances by Ny*Nf and y by Nf. The batch runs over bins f <
  // nbBins at stride 1, so higher bins are left untouched. For example, Nt = 8 and Ny = 4 give Nf
  // = 5 and an x stride of 20. The transform is in place, since input and output are the same
  // array.
  const fftw_iodim dims[2] = {{nbX, nbY * nbF, nbY * nbF}, {nbY, nbF, nbF}};
  const fftw_iodim bins[1] = {{nbBins, 1, 1}};
  return FftwPlan(fftw_plan_guru_dft(2, dims, 1, bins, data, data, sign, flags));
}

} // namespace echo
