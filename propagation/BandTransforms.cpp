#include "propagation/BandTransforms.h"

#include <algorithm>
#include <vector>

namespace echo {

namespace {

// Fraction of the energy of the source plane left out of the band: the
// bins above the band hold together at most this much of it (amplitudes of
// 1e-4 of the field at most, below the 32-bit precision of the stored peaks
// once spread over the bins).
constexpr double kEnergyOutsideBand = 1e-8;

} // namespace

bool BandTransforms::planTraces(const FieldGridSize& grid, double* plane, fftw_complex* spectrum,
                                std::int32_t nbThreads) {
  grid_ = grid;
  spectrum_ = spectrum;
  nbThreads_ = nbThreads;
  toSpectra_ = FftwPlan::tracesToSpectra(grid.nbX, grid.nbY, grid.nbT, plane, spectrum,
                                         FFTW_ESTIMATE, nbThreads);
  toTraces_ = FftwPlan::spectraToTraces(grid.nbX, grid.nbY, grid.nbT, spectrum, plane,
                                        FFTW_ESTIMATE, nbThreads);
  return toSpectra_ && toTraces_;
}

bool BandTransforms::planBands() {
  const std::size_t nbF = static_cast<std::size_t>(grid_.nbF);
  // The lateral transforms keep the energy of each bin (up to the count of
  // columns), so the spectra along t tell which bins the source fills.
  std::vector<double> energy(nbF, 0.0);
  for (std::size_t column = 0, i = 0; column < grid_.nbColumns(); ++column) {
    for (std::size_t f = 0; f < nbF; ++f, ++i) {
      energy[f] += spectrum_[i][0] * spectrum_[i][0] + spectrum_[i][1] * spectrum_[i][1];
    }
  }
  double total = 0;
  for (const double e : energy) {
    total += e;
  }
  // The highest bins whose energy together stays within the fraction left out.
  std::size_t bins = nbF;
  double outside = 0;
  while (bins > 1 && outside + energy[bins - 1] <= kEnergyOutsideBand * total) {
    outside += energy[--bins];
  }
  linearBins_ = static_cast<std::int32_t>(bins);
  // The square of a field in bins 0 ... K - 1 fills bins 0 ... 2 K - 2.
  nonlinearBins_ = std::min(grid_.nbF, 2 * linearBins_ - 1);
  const auto lateral = [&](std::int32_t bandBins, int sign) {
    return FftwPlan::lateral(grid_.nbX, grid_.nbY, grid_.nbT, bandBins, spectrum_, sign,
                             FFTW_ESTIMATE, nbThreads_);
  };
  linearForward_ = lateral(linearBins_, FFTW_FORWARD);
  linearBackward_ = lateral(linearBins_, FFTW_BACKWARD);
  nonlinearForward_ = lateral(nonlinearBins_, FFTW_FORWARD);
  nonlinearBackward_ = lateral(nonlinearBins_, FFTW_BACKWARD);
  return linearForward_ && linearBackward_ && nonlinearForward_ && nonlinearBackward_;
}

void BandTransforms::transformLaterally(Band band) const {
  (band == Band::linear ? linearForward_ : nonlinearForward_).execute();
}

void BandTransforms::inverse(Band band) const {
  (band == Band::linear ? linearBackward_ : nonlinearBackward_).execute();
  toTraces_.execute();
}

} // namespace echo
