#include "propagation/Gasm.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "config/Clock.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/ProgressDisplay.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/ThreadCount.h"
#include "config/WorkerPool.h"
#include "medium/NonlinearParameter.h"
#include "propagation/BandTransforms.h"
#include "propagation/FftwArray.h"
#include "propagation/FftwPlan.h"
#include "propagation/FieldGrid.h"
#include "propagation/PlaneAccumulation.h"
#include "propagation/PressureField.h"
#include "propagation/SolverOutput.h"
#include "propagation/SourcePlane.h"
#include "propagation/TransformGrid.h"

namespace echo {

namespace {

// Single-precision complex value of the propagated spectra.
struct ComplexF {
  float re;
  float im;
};

ComplexF operator*(ComplexF a, ComplexF b) {
  return {a.re * b.re - a.im * b.im, a.re * b.im + a.im * b.re};
}

// Working arrays of one GASM call on the transform grid, in the order of the
// spectrum arrays.
struct GasmArrays {
  FftwArray<double> field;             // the plane being worked on: p1, p1^2, then p2
  FftwArray<ComplexF> propagator;      // one march step
  FftwArray<ComplexF> nonlinearFactor; // i / (kz + i alpha), 0 where kz = 0
  FftwArray<ComplexF> linear;          // linear spectrum, propagated in place
  FftwArray<ComplexF> carried;         // nonlinear spectrum carried to the next plane
  FftwArray<fftw_complex> extended;    // free field: working spectrum of the extended grid
  std::vector<float> coefficient;      // nonlinear coefficient per temporal frequency
  std::vector<float> marchZ;           // march plane depths
  std::vector<float> beta;             // nonlinear parameter on (x, march z)

  // Zeroed arrays for the transform grid and the march plane depths down to
  // zMax. The extended grid of the free field is larger than the workspace
  // spectra, so it has its own working spectrum.
  bool allocate(const TransformGrid& transform, float zMax) {
    const FieldGridSize& grid = transform.size;
    const std::size_t spectral = grid.nbSpectral();
    coefficient.assign(static_cast<std::size_t>(grid.nbF), 0.0f);
    marchZ.resize(static_cast<std::size_t>(grid.nbZ));
    fillPlanePositions(marchZ.data(), grid.nbZ, zMax);
    return field.allocate(grid.nbSamples()) && propagator.allocate(spectral) &&
           nonlinearFactor.allocate(spectral) && linear.allocate(spectral) &&
           carried.allocate(spectral) && (!transform.freeField() || extended.allocate(spectral));
  }
};

// Per spectral point, from the axial wave number kz (rad/m) and the power-law
// attenuation alpha (Np/m, <= 0; no dispersion: kz depends on c alone): the
// one-step propagator exp(-i kz dz + alpha dz) and the factor i / (kz + i alpha)
// of the nonlinear update. Per temporal frequency: the nonlinear coefficient
// omega^2 / (N rho c^4) that multiplies the unnormalised spectrum of beta p1^2
// (N = Nx Ny Nt, the samples of a plane of the transform grid). The element's
// active width over the pitch already scales the source plane, hence p1, so
// it does not enter this coefficient again. Points that do not propagate
// (kz = 0) keep a propagator of 1 on the periodic grid and decay as
// evanescent waves in free field, with a factor of 0 either way.
void buildTables(const Probe& probe, const PressureField& field, const std::vector<float>& tAxis,
                 const TransformGrid& transform, float step, GasmArrays& arrays) {
  const FieldGridSize& grid = transform.size;
  const std::vector<float> kx = transformAxisX(transform, field.xAxis, probe);
  const std::vector<float> ky = transformAxisY(transform, field.yAxis, probe);
  const std::vector<float> nu = spectralAxis(tAxis.data(), grid.nbT);
  const bool evanescentDecays = transform.freeField();
  const float c = probe.soundSpeed;
  // dB/cm/MHz to Np/m, negative: an attenuation.
  const float neperPerMhz =
      static_cast<float>(std::log(10.0)) * (probe.attenuationReference * -100.0f) / 20.0f;
  const float count = static_cast<float>(grid.nbSamples());
  std::vector<float> attenuation(static_cast<std::size_t>(grid.nbF));
  for (std::size_t f = 0; f < attenuation.size(); ++f) {
    const double mhz = static_cast<double>(nu[f] / 1e6f);
    attenuation[f] =
        static_cast<float>(std::pow(mhz, static_cast<double>(probe.gammaCoefficient))) *
        neperPerMhz;
    arrays.coefficient[f] = nu[f] * 39.47842f * nu[f] / (count * probe.density * (c * c * c * c));
  }
  ComplexF* propagator = arrays.propagator.get();
  ComplexF* factor = arrays.nonlinearFactor.get();
  forEachSpectralPoint(kx, ky, nu, grid.nbF, c, [&](std::size_t i, std::int32_t f, float squared) {
    if (squared <= 0) {
      propagator[i] = {evanescentDecays ? static_cast<float>(evanescentDecay(squared, step)) : 1.0f,
                       0.0f};
      factor[i] = {0.0f, 0.0f};
      return;
    }
    const float kz = static_cast<float>(axialWaveNumber(squared));
    const float alpha = attenuation[static_cast<std::size_t>(f)];
    const double phase = static_cast<double>(kz * step);
    const double decay = std::exp(static_cast<double>(alpha * step));
    propagator[i] = {static_cast<float>(std::cos(phase) * decay),
                     static_cast<float>(-std::sin(phase) * decay)};
    // i / (kz + i alpha) = (alpha + i kz) / (kz^2 + alpha^2)
    const float norm = kz * kz + alpha * alpha;
    factor[i] = {alpha / norm, kz / norm};
  });
}

// The passes below touch every point of a plane or spectrum independently:
// their points, or whole columns of points, are shared among the threads of
// the pool, and the results do not depend on the thread count. Each works on
// the block [begin, end) it is given.

// Spectral points handed to one thread at the least.
constexpr std::size_t kPointGrain = 4096;

// Runs body(i, f) over the spectral points of the bins f < `bins` of every
// column, the columns shared among the threads of `pool` in blocks of at
// least kPointGrain points.
template <class Body>
void forBinsOfColumns(const FieldGridSize& grid, std::int32_t bins, WorkerPool& pool,
                      const Body& body) {
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t kept = static_cast<std::size_t>(bins);
  pool.forBlocks(grid.nbColumns(), kPointGrain / nbF + 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t column = begin; column < end; ++column) {
      for (std::size_t f = 0, i = column * nbF; f < kept; ++f, ++i) {
        body(i, f);
      }
    }
  });
}

// The source spectrum normalised by 1 / (Nx Ny Nt): the linear spectrum at z = 0
// (and, in free field, the spectrum of the linear field once its margin is
// absorbed). Only the bins f < `bins` carry the field (all of them on the
// periodic grid); the others are set to zero.
void normaliseSource(const fftw_complex* sourceSpectrum, const FieldGridSize& grid,
                     std::int32_t bins, GasmArrays& arrays, WorkerPool& pool) {
  const double count = static_cast<double>(grid.nbSamples());
  ComplexF* linear = arrays.linear.get();
  forBinsOfColumns(grid, grid.nbF, pool, [&](std::size_t i, std::size_t f) {
    linear[i] = f < static_cast<std::size_t>(bins)
                    ? ComplexF{static_cast<float>(sourceSpectrum[i][0] / count),
                               static_cast<float>(sourceSpectrum[i][1] / count)}
                    : ComplexF{0.0f, 0.0f};
  });
}

// Free field: the unnormalised spectrum of the part of the nonlinear field p2
// that the absorption removes (bins f < `bins`), taken from the nonlinear
// spectrum carried to the next plane.
void removeAbsorbedNonlinear(const fftw_complex* absorbed, const FieldGridSize& grid,
                             std::int32_t bins, GasmArrays& arrays, WorkerPool& pool) {
  const double count = static_cast<double>(grid.nbSamples());
  ComplexF* carried = arrays.carried.get();
  forBinsOfColumns(grid, bins, pool, [&](std::size_t i, std::size_t) {
    carried[i].re += static_cast<float>(absorbed[i][0] / count);
    carried[i].im += static_cast<float>(absorbed[i][1] / count);
  });
}

// The linear spectrum of the plane handed to the inverse transform.
void loadLinear(const GasmArrays& arrays, fftw_complex* work, std::size_t spectral,
                WorkerPool& pool) {
  const ComplexF* linear = arrays.linear.get();
  pool.forBlocks(spectral, kPointGrain, [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      work[i][0] = static_cast<double>(linear[i].re);
      work[i][1] = static_cast<double>(linear[i].im);
    }
  });
}

// Peaks over time of the stored columns ix in [begin, end) of a field plane
// into `planePeaks` (one saved plane of a peak map).
void accumulateStoredPeaks(const double* plane, const TransformGrid& transform, std::size_t begin,
                           std::size_t end, float* planePeaks) {
  const std::size_t storedX = static_cast<std::size_t>(transform.nbStoredX);
  const std::size_t columnSize =
      static_cast<std::size_t>(transform.size.nbY) * static_cast<std::size_t>(transform.size.nbT);
  for (std::size_t ix = begin; ix < std::min(end, storedX); ++ix) {
    accumulateColumnPeaks(plane + ix * columnSize, transform.nbStoredY, transform.size.nbT,
                          planePeaks + ix, storedX);
  }
}

// Peaks of the linear field p1 on the stored columns into `planePeaks` (a
// saved plane; null otherwise), then beta p1^2 in place with the nonlinear
// parameter of march plane k (uniform in elevation). Column by column, so that
// each column is brought from memory once for the three passes.
void peakThenSquareWithBeta(double* plane, const std::vector<float>& beta,
                            const TransformGrid& transform, std::int32_t k, float* planePeaks,
                            std::size_t begin, std::size_t end) {
  const FieldGridSize& grid = transform.size;
  const std::size_t columnSize =
      static_cast<std::size_t>(grid.nbY) * static_cast<std::size_t>(grid.nbT);
  const std::size_t nz = static_cast<std::size_t>(grid.nbZ);
  for (std::size_t ix = begin; ix < end; ++ix) {
    double* column = plane + ix * columnSize;
    if (planePeaks != nullptr) {
      accumulateStoredPeaks(plane, transform, ix, ix + 1, planePeaks);
    }
    squareInPlace(column, columnSize);
    const double b = static_cast<double>(beta[ix * nz + static_cast<std::size_t>(k)]);
    for (std::size_t s = 0; s < columnSize; ++s) {
      column[s] *= b;
    }
  }
}

// Trapezoidal accumulation of the nonlinear spectrum over the step from plane
// k-1 (depth step `step`) to plane k:
//   Q_k = Pr Q_(k-1) + (step / 4) i (N_k + Pr N_(k-1)) / (kz + i alpha), Q_0 = 0,
// with N = K FFT(beta p1^2). The factor i comes from the forward-propagating
// form of the Westervelt equation, dP/dz = -i kappa P + i N / (2 kappa) with
// kappa = kz + i alpha: the second harmonic of A sin(w tau) grows as
// +sin(2 w tau). Points that do not propagate (kz = 0) receive nothing.
// The two terms carried from plane k-1 are kept as one spectrum,
// C_(k-1) = Q_(k-1) + (next step / 4) i N_(k-1) / (kz + i alpha), so that
// Q_k = Pr C_(k-1) + (step / 4) i N_k / (kz + i alpha).
// On entry `work` holds FFT(beta p1^2) of plane k, on exit Q_k. The same pass
// advances the linear spectrum to the next plane, while the propagator of the
// point is at hand. Only the bins f < `bins` carry a field (all of them on the
// periodic grid); the others of `work` are set to zero. Runs over the columns
// (ix, iy) in [begin, end).
void accumulateNonlinear(GasmArrays& arrays, fftw_complex* work, const FieldGridSize& grid,
                         std::int32_t bins, bool firstPlane, float step, float nextStep,
                         std::size_t begin, std::size_t end) {
  ComplexF* carried = arrays.carried.get();
  ComplexF* linear = arrays.linear.get();
  const ComplexF* propagator = arrays.propagator.get();
  const ComplexF* factor = arrays.nonlinearFactor.get();
  const float* coefficient = arrays.coefficient.data();
  const float quarterStep = 0.25f * step;
  const float quarterNextStep = 0.25f * nextStep;
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t kept = static_cast<std::size_t>(bins);
  for (std::size_t column = begin, i = begin * nbF; column < end; ++column) {
    std::fill_n(&work[column * nbF + kept][0], 2 * (nbF - kept), 0.0);
    for (std::size_t f = 0; f < kept; ++f, ++i) {
      const double k = static_cast<double>(coefficient[f]);
      const ComplexF source = {static_cast<float>(work[i][0] * k),
                               static_cast<float>(work[i][1] * k)};
      const ComplexF response = source * factor[i];
      ComplexF q = {0.0f, 0.0f};
      if (!firstPlane) {
        q = carried[i] * propagator[i];
        q.re += response.re * quarterStep;
        q.im += response.im * quarterStep;
      }
      carried[i] = {q.re + response.re * quarterNextStep, q.im + response.im * quarterNextStep};
      linear[i] = linear[i] * propagator[i];
      work[i][0] = static_cast<double>(q.re);
      work[i][1] = static_cast<double>(q.im);
    }
    i += nbF - kept;
  }
}

} // namespace

ErrorCode runGasm(Probe& probe, Space& space, const SimulationOptions& options,
                  PressureField& field, const NonlinearParameter& beta, const MessageLog& log,
                  std::int32_t line, fftw_complex* sourceSpectrum, fftw_complex* workSpectrum) {
  using Band = BandTransforms::Band;
  std::int32_t nbThreads = 1;
  if (resolveThreadCount(options.nbThreads, nbThreads) != kSuccess) {
    return kInvalidSettings;
  }
  const FieldGridSize grid = prepareField(field, space, log, "\n\n\nBEGIN GASM ON THE CPU\n\n");
  // The march step z_1 - z_0.
  const float step = space.zMax / static_cast<float>(grid.nbZ - 1);
  const TransformGrid transform = transformGrid(grid, probe, step, options.freeField);
  const bool freeField = transform.freeField();
  const FieldGridSize& extent = transform.size;
  GasmArrays arrays;
  if (!arrays.allocate(transform, space.zMax)) {
    return reportPropagationMemory();
  }
  double* plane = arrays.field.get();
  fftw_complex* work = freeField ? arrays.extended.get() : workSpectrum;
  WorkerPool pool(nbThreads);

  log.say(2, "Definition of the transmission\n");
  defineSourcePlane(field.xAxis, field.yAxis, space.tAxis, grid.nbX, grid.nbY, grid.nbT, plane,
                    probe);
  if (freeField) {
    embedStoredBlock(plane, transform);
  }
  log.say(2, "end Definition of the transmission\n");
  buildTables(probe, field, space.tAxis, transform, step, arrays);
  log.say(2, "end Definition of the transmission\n");

  // Declared after the arrays so that they are destroyed first. The plans are
  // estimated, which computes the same values whatever their thread count. On
  // the periodic grid they are the 3-D transforms of the whole spectrum; in
  // free field, whose extended sizes make those transforms slow, they are the
  // band-limited transforms, planned once the source spectrum tells its band.
  FftwPlan forward;
  FftwPlan inverse;
  BandTransforms bands;
  bool planned = false;
  if (freeField) {
    planned = bands.planTraces(extent, plane, work, nbThreads);
  } else {
    forward = FftwPlan::realToComplex(grid.nbX, grid.nbY, grid.nbT, plane, work, FFTW_ESTIMATE,
                                      nbThreads);
    inverse = FftwPlan::complexToReal(grid.nbX, grid.nbY, grid.nbT, work, plane, FFTW_ESTIMATE,
                                      nbThreads);
    planned = forward && inverse;
  }
  log.say(2, "Compute P0 plan\n");
  if (freeField) {
    // The source spectrum goes straight into the linear spectrum.
    bands.transformTraces();
    planned = planned && bands.planBands();
    if (!planned) {
      return reportPropagationMemory();
    }
    bands.transformLaterally(Band::linear);
    sourceSpectrum = work;
  } else {
    const FftwPlan source = FftwPlan::realToComplex(grid.nbX, grid.nbY, grid.nbT, plane,
                                                    sourceSpectrum, FFTW_ESTIMATE, nbThreads);
    if (!planned || !source) {
      return reportPropagationMemory();
    }
    source.execute();
  }
  // The spectrum bins that carry the linear field and the nonlinear part.
  const std::int32_t linearBins = freeField ? bands.bins(Band::linear) : grid.nbF;
  const std::int32_t nonlinearBins = freeField ? bands.bins(Band::nonlinear) : grid.nbF;
  const auto transformPlane = [&](Band band) {
    if (freeField) {
      bands.forward(band);
    } else {
      forward.execute();
    }
  };
  const auto restorePlane = [&](Band band) {
    if (freeField) {
      bands.inverse(band);
    } else {
      inverse.execute();
    }
  };
  log.sayf(2, "\nCompute field with GASM \n(Nx, Ny, Nz/Nz2, Nt) -> (%d, %d, %d/%d, %d)\n", grid.nbX,
           grid.nbY, grid.nbZ, grid.nbZ2, grid.nbT);

  const float lineX = probe.linePositions[static_cast<std::size_t>(line)];
  const ErrorCode provisional =
      sampleBetaOnTransformGrid(beta, lineX, transform, field.xAxis, probe.pitch, arrays.marchZ,
                                options.saveAllField, arrays.beta);
  normaliseSource(sourceSpectrum, extent, linearBins, arrays, pool);
  if (options.reconstructionDas && allocateFullField(field, grid) != kSuccess) {
    return kOutOfMemory;
  }

  // Planes done and time left on a terminal, unless the log already prints a
  // line per plane.
  ProgressDisplay progress =
      ProgressDisplay::onTerminal("Propagation", "planes", log.getLevel() < 2);
  const std::size_t columns = extent.nbColumns();
  const auto nbColumnsX = static_cast<std::size_t>(extent.nbX);
  std::int32_t saved = 0;
  for (std::int32_t k = 0; k < grid.nbZ; ++k) {
    const float z = arrays.marchZ[static_cast<std::size_t>(k)];
    std::clock_t mark;
    startClock(mark);
    log.sayf(2, "Compute for z = %.1f mm ", z * 1000);

    loadLinear(arrays, work, extent.nbSpectral(), pool);
    restorePlane(Band::linear);
    const bool absorb = transform.absorbsAfter(k);
    if (absorb) {
      // The linear field goes on from its absorbed plane.
      absorbMargin(plane, transform);
      transformPlane(Band::linear);
      normaliseSource(work, extent, linearBins, arrays, pool);
    }
    const std::int32_t shift = planeDelaySamples(z, probe.soundSpeed, probe.samplingFrequency);
    const bool save = saved < grid.nbZ2 && z >= field.planeZ[static_cast<std::size_t>(saved)];
    if (save && !field.fullField.empty()) {
      accumulateBlockFullField(plane, extent.nbY, field.fullField.data(), grid.nbX, grid.nbY,
                               grid.nbZ2, grid.nbT, saved, shift);
    }
    float* linearPeaks =
        save ? field.peakLinear.data() + grid.nbColumns() * static_cast<std::size_t>(saved)
             : nullptr;
    pool.forBlocks(nbColumnsX, 1, [&](std::size_t begin, std::size_t end) {
      peakThenSquareWithBeta(plane, arrays.beta, transform, k, linearPeaks, begin, end);
    });
    transformPlane(Band::nonlinear);
    const std::size_t index = static_cast<std::size_t>(k);
    const float delta = k > 0 ? z - arrays.marchZ[index - 1] : 0.0f;
    const float nextDelta = k + 1 < grid.nbZ ? arrays.marchZ[index + 1] - z : 0.0f;
    pool.forBlocks(columns, 1, [&](std::size_t begin, std::size_t end) {
      accumulateNonlinear(arrays, work, extent, nonlinearBins, k == 0, delta, nextDelta, begin,
                          end);
    });
    restorePlane(Band::nonlinear);
    if (save) {
      float* nonlinearPeaks =
          field.peakNonlinear.data() + grid.nbColumns() * static_cast<std::size_t>(saved);
      pool.forBlocks(nbColumnsX, 1, [&](std::size_t begin, std::size_t end) {
        accumulateStoredPeaks(plane, transform, begin, end, nonlinearPeaks);
      });
      if (!field.fullField.empty()) {
        accumulateBlockFullField(plane, extent.nbY, field.fullField.data(), grid.nbX, grid.nbY,
                                 grid.nbZ2, grid.nbT, saved, shift);
      }
    }
    if (absorb) {
      keepAbsorbedPart(plane, transform);
      transformPlane(Band::nonlinear);
      removeAbsorbedNonlinear(work, extent, nonlinearBins, arrays, pool);
    }

    log.sayf(2, "[%.1f ms]\n", elapsedMs(mark));
    if (save) {
      ++saved;
    }
    progress.update(k + 1, grid.nbZ);
  }

  const ErrorCode result = finishField(field, probe, space, options, grid, provisional);
  log.say(2, "\nEND OF GASM\n\n");
  return result;
}

} // namespace echo
