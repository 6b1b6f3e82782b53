#include "simulation/RunEstimate.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include <fftw3.h>

#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "propagation/FftwArray.h"
#include "propagation/FftwPlan.h"
#include "propagation/FieldGrid.h"

namespace echo {

std::size_t lineMemoryBytes(const Probe& probe, const Space& space,
                            const SimulationOptions& options, std::int32_t nbSamples) {
  const FieldGridSize grid = fieldGridSize(space);
  const std::size_t plane = grid.nbSamples();     // real values of one field plane
  const std::size_t spectral = grid.nbSpectral(); // complex values of one plane spectrum
  const std::size_t savedPlanes = static_cast<std::size_t>(grid.nbZ2);
  std::size_t bytes = 0;
  if (options.doNonlinearPropagation) {
    if (options.useSvea) {
      // Two real planes; five double-complex spectra, two real ones and the
      // source band.
      bytes +=
          2 * plane * sizeof(double) + spectral * (6 * sizeof(fftw_complex) + 2 * sizeof(double));
    } else {
      // One real plane, four single-precision complex spectra (propagator,
      // nonlinear factor, linear and carried spectra) and the two spectra of
      // the workspace.
      bytes +=
          plane * sizeof(double) + spectral * (4 * 2 * sizeof(float) + 2 * sizeof(fftw_complex));
    }
    // The nonlinear parameter sampled on the march planes.
    bytes +=
        static_cast<std::size_t>(grid.nbX) * static_cast<std::size_t>(grid.nbZ) * sizeof(float);
  }
  // Linear and nonlinear peaks, kept per saved plane, then on the Space grid.
  bytes +=
      2 * grid.nbColumns() * (savedPlanes + static_cast<std::size_t>(space.nbZ)) * sizeof(float);
  if (options.reconstructionDas) {
    bytes += plane * savedPlanes * sizeof(float);
  }
  // RF working buffer (one trace per active element) and the stored traces.
  bytes += static_cast<std::size_t>(nbSamples) *
           static_cast<std::size_t>(probe.nbActiveElements + probe.nbRfChannels) * sizeof(float);
  return bytes;
}

double measureMarchStepSeconds(const Space& space) {
  const FieldGridSize grid = fieldGridSize(space);
  FftwArray<double> plane;
  FftwArray<fftw_complex> spectrum;
  if (!plane.allocate(grid.nbSamples()) || !spectrum.allocate(grid.nbSpectral())) {
    return -1.0;
  }
  const FftwPlan forward = FftwPlan::realToComplex(grid.nbX, grid.nbY, grid.nbT, plane.get(),
                                                   spectrum.get(), FFTW_ESTIMATE);
  const FftwPlan inverse = FftwPlan::complexToReal(grid.nbX, grid.nbY, grid.nbT, spectrum.get(),
                                                   plane.get(), FFTW_ESTIMATE);
  if (!forward || !inverse) {
    return -1.0;
  }
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const double budget = 0.1;
  int steps = 0;
  double elapsed = 0;
  do {
    forward.execute();
    // The point-wise work of a step: one complex product per spectral point.
    for (std::size_t i = 0; i < spectrum.size(); ++i) {
      const double re = spectrum[i][0];
      spectrum[i][0] = 0.5 * re - 0.25 * spectrum[i][1];
      spectrum[i][1] = 0.25 * re + 0.5 * spectrum[i][1];
    }
    inverse.execute();
    // And over the plane: its peak, then its square times beta.
    double peak = 0;
    for (std::size_t i = 0; i < plane.size(); ++i) {
      peak = std::max(peak, std::fabs(plane[i]));
      plane[i] = 3.5 * plane[i] * plane[i] * 1e-12;
    }
    plane[0] += peak * 1e-30;
    ++steps;
    elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  } while (elapsed < budget && steps < 50);
  return elapsed / steps;
}

} // namespace echo
