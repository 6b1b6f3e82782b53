#pragma once

#include <cstdint>

#include <fftw3.h>

#include "propagation/FftwPlan.h"
#include "propagation/FieldGrid.h"

namespace echo {

// The 3-D transforms of a GASM field plane whose spectrum carries a field
// only below a temporal-frequency band edge: the linear field p1 in the bins
// of the source (f < linear bins), its square and the nonlinear part in the
// bins of their sums (f < nonlinear bins, twice the band less one). Each is
// the transform of the whole plane in two stages, along t for every trace and
// then over (x, y) for the bins of its band only, so that the lateral
// transforms of the bins that hold nothing are skipped. The plans are
// estimated: the same values whatever the thread count.
class BandTransforms {
public:
  enum class Band { linear, nonlinear };

  // Plans of the transforms along t between `plane` and `spectrum` (grid
  // layouts of the 3-D transform); false when FFTW cannot plan.
  bool planTraces(const FieldGridSize& grid, double* plane, fftw_complex* spectrum,
                  std::int32_t nbThreads);
  // The band from the spectra along t of the source plane, held in
  // `spectrum` (after transformTraces): the lowest bins that hold all but
  // 1e-8 of the energy of the source; then the lateral plans of both bands.
  // False when FFTW cannot plan.
  bool planBands();

  // Real-to-complex transforms along t of every trace of the plane.
  void transformTraces() const { toSpectra_.execute(); }
  // The lateral transforms of the bins of `band` of the spectrum.
  void transformLaterally(Band band) const;
  // The unnormalised 3-D transform of the plane into the bins of `band`
  // (the other bins hold the transforms along t only).
  void forward(Band band) const {
    transformTraces();
    transformLaterally(band);
  }
  // The plane from the bins of `band` of the spectrum, whose other bins must
  // hold zeros (the spectrum is overwritten).
  void inverse(Band band) const;

  std::int32_t bins(Band band) const { return band == Band::linear ? linearBins_ : nonlinearBins_; }

private:
  FieldGridSize grid_;
  fftw_complex* spectrum_ = nullptr;
  std::int32_t nbThreads_ = 1;
  std::int32_t linearBins_ = 0;
  std::int32_t nonlinearBins_ = 0;
  FftwPlan toSpectra_;
  FftwPlan toTraces_;
  FftwPlan linearForward_;
  FftwPlan linearBackward_;
  FftwPlan nonlinearForward_;
  FftwPlan nonlinearBackward_;
};

} // namespace echo
