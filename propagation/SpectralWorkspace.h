#pragma once

#include <cstdint>

#include <fftw3.h>

#include "config/ErrorCode.h"
#include "propagation/FftwArray.h"

namespace echo {

// The two aligned complex spectra of the GASM (source and working spectrum),
// kept for a whole driver computation so that consecutive lines reuse them.
class SpectralWorkspace {
public:
  // Drops any arrays held: the start of a new computation.
  void reset() { release(); }
  // Allocates Nx*Ny*Nf complex values per spectrum (Nf = Nt/2 + 1, the
  // non-negative frequencies of the real-to-complex transform) unless arrays at
  // least that large are already reserved; 100 when memory is exhausted.
  ErrorCode reserve(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT);
  void release();

  fftw_complex* sourceSpectrum() const { return sourceSpectrum_.get(); }
  fftw_complex* workSpectrum() const { return workSpectrum_.get(); }
  bool isReserved() const { return static_cast<bool>(sourceSpectrum_); }

private:
  FftwArray<fftw_complex> sourceSpectrum_;
  FftwArray<fftw_complex> workSpectrum_;
};

} // namespace echo
