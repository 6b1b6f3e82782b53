#pragma once

#include <cstdint>
#include <utility>

#include <fftw3.h>

namespace echo {

// One FFTW plan of a 3-D real-to-complex or complex-to-real transform of
// logical size Nx x Ny x Nt, unnormalised, destroyed with its owner on every
// exit path. Empty (null) when FFTW could not plan. A plan made for several
// threads shares each transform among them; plans are made from one thread at
// a time (FFTW's planner is not reentrant).
class FftwPlan {
public:
  FftwPlan() = default;
  ~FftwPlan() { reset(); }
  FftwPlan(const FftwPlan&) = delete;
  FftwPlan& operator=(const FftwPlan&) = delete;
  FftwPlan(FftwPlan&& other) noexcept : plan_(std::exchange(other.plan_, nullptr)) {}
  FftwPlan& operator=(FftwPlan&& other) noexcept {
    if (this != &other) {
      reset();
      plan_ = std::exchange(other.plan_, nullptr);
    }
    return *this;
  }

  // Forward transform of the real plane `in` into the half spectrum `out`.
  static FftwPlan realToComplex(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, double* in,
                                fftw_complex* out, unsigned flags, std::int32_t nbThreads = 1);
  // Inverse transform of the half spectrum `in` (overwritten) into the real plane `out`.
  static FftwPlan complexToReal(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                                fftw_complex* in, double* out, unsigned flags,
                                std::int32_t nbThreads = 1);

  // The 3-D transforms in two stages, for a spectrum of which only the
  // temporal-frequency bins below a band edge carry a field: real-to-complex
  // (or complex-to-real) transforms along t of the Nx * Ny traces, between a
  // real plane and the spectrum layout of the 3-D transform ((ix, iy, f) at
  // (ix * Ny + iy) * Nf + f) ...
  static FftwPlan tracesToSpectra(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, double* in,
                                  fftw_complex* out, unsigned flags, std::int32_t nbThreads = 1);
  static FftwPlan spectraToTraces(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT,
                                  fftw_complex* in, double* out, unsigned flags,
                                  std::int32_t nbThreads = 1);
  // ... and the 2-D transform over (x, y), in place, of the bins f < nbBins
  // of such a spectrum; `sign` FFTW_FORWARD (e^-) or FFTW_BACKWARD.
  static FftwPlan lateral(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, std::int32_t nbBins,
                          fftw_complex* data, int sign, unsigned flags, std::int32_t nbThreads = 1);

  void execute() const { fftw_execute(plan_); }
  void reset() {
    if (plan_ != nullptr) {
      fftw_destroy_plan(plan_);
      plan_ = nullptr;
    }
  }
  explicit operator bool() const { return plan_ != nullptr; }

private:
  explicit FftwPlan(fftw_plan plan) : plan_(plan) {}

  fftw_plan plan_ = nullptr;
};

} // namespace echo
