#include "propagation/Svea.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include <fftw3.h>

#include "config/Clock.h"
#include "config/MessageLog.h"
#include "config/Probe.h"
#include "config/ProgressDisplay.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/ThreadCount.h"
#include "config/WorkerPool.h"
#include "medium/NonlinearParameter.h"
#include "propagation/BetaSampling.h"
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

// The propagation phase e^(i l dz kz) of every spectral point is advanced by
// one complex product per plane and recomputed exactly every this many planes
// (and on the first), which bounds the rounding that the products accumulate.
constexpr std::int32_t kPhaseRefreshInterval = 64;

// Temporal-frequency bands of the two saved peaks. The echo synthesis answers
// a scatterer with the transmitted pulse (centred on f0) weighted by
// peakLinear and with its second-harmonic companion (centred on 2 f0) weighted
// by peakNonlinear, as for GASM, whose peaks are those of the linear field and
// of the part that the nonlinearity generates. Here the generated part is the
// total field less the linearly propagated source plane, cut midway between
// the harmonics: below 1.5 f0 (the depletion of the fundamental and the
// difference-frequency part near DC) it belongs to the fundamental; in
// [1.5 f0, 2.5 f0) it is the second harmonic; from 2.5 f0 up (third and higher
// harmonics) it belongs to neither peak, the synthesis having no response
// there (the stored time-resolved field keeps it). The linear field stays whole
// in the fundamental, whatever the bandwidth of the pulse, so that without
// nonlinearity the peaks are those of GASM: the linear field and zero. (A cut
// of the total field alone would put the pulse's own spectrum above 1.5 f0
// into the harmonic: 2.6 % of the peak for a 3-cycle Hann pulse, 12 % for 2.)
struct PeakBands {
  std::size_t harmonicBegin = 0; // first bin at or above 1.5 f0
  std::size_t harmonicEnd = 0;   // first bin at or above 2.5 f0
};

// First of the Nf temporal-frequency bins (bin f at f fs / Nt) at or above
// `frequency`; Nf when there is none.
std::size_t firstBinFrom(double frequency, const Probe& probe, const FieldGridSize& grid) {
  const double bin = std::ceil(frequency * static_cast<double>(grid.nbT) /
                               static_cast<double>(probe.samplingFrequency));
  if (!(bin < static_cast<double>(grid.nbF))) {
    return static_cast<std::size_t>(grid.nbF);
  }
  return bin > 0 ? static_cast<std::size_t>(bin) : 0;
}

PeakBands peakBands(const Probe& probe, const FieldGridSize& grid) {
  const double f0 = static_cast<double>(probe.centralFrequency);
  return {firstBinFrom(1.5 * f0, probe, grid), firstBinFrom(2.5 * f0, probe, grid)};
}

// Working arrays of one SVEA call. Spectral tables follow the spectrum order.
// The coupling i omega^2 / (2 rho c^4 kz) is purely imaginary and kz real, so
// only their non-zero parts are kept; the attenuation of a step depends on the
// temporal frequency alone, so it is kept per frequency; the spectrum handed to
// the inverse transform is formed in place of the spectrum of beta p^2, which
// each step consumes first. The source-plane spectrum is kept only from 1.5 f0
// up, where the linear field is told apart from the generated one.
struct SveaArrays {
  FftwArray<double> field;           // total field at the current plane
  FftwArray<double> squared;         // beta p^2 of the current plane, then a band of the plane
  FftwArray<fftw_complex> spectrum;  // total field spectrum, interaction picture
  FftwArray<fftw_complex> source;    // spectrum of beta p^2, then the re-phased spectrum
  FftwArray<fftw_complex> band;      // spectrum of one band of the plane
  FftwArray<fftw_complex> emitted;   // source-plane spectrum from 1.5 f0 up, per column
  FftwArray<double> waveNumber;      // kz, rad/m
  FftwArray<double> coupling;        // omega^2 / (2 rho c^4 kz), imaginary part of the coupling
  FftwArray<fftw_complex> stepPhase; // e^(i kz dz)
  FftwArray<fftw_complex> phase;     // e^(i l dz kz) of the current plane
  FftwArray<double> evanescence;     // free field: decay of one step, 1 where kz > 0
  std::vector<double> attenuation;   // amplitude factor of one step, per temporal frequency
  std::vector<double> linearDecay;   // attenuation from the source to the plane / (Nx Ny Nt)
  std::vector<float> marchZ;         // march plane depths
  std::vector<float> beta;           // nonlinear parameter on (x, march z)
  PeakBands bands;

  // Zeroed arrays for the transform grid and the march plane depths down to zMax.
  bool allocate(const TransformGrid& transform, float zMax, const PeakBands& peakBands) {
    const FieldGridSize& grid = transform.size;
    const std::size_t spectral = grid.nbSpectral();
    bands = peakBands;
    marchZ.resize(static_cast<std::size_t>(grid.nbZ));
    fillPlanePositions(marchZ.data(), grid.nbZ, zMax);
    attenuation.assign(static_cast<std::size_t>(grid.nbF), 0.0);
    linearDecay.assign(static_cast<std::size_t>(grid.nbF),
                       1.0 / static_cast<double>(grid.nbSamples()));
    return field.allocate(grid.nbSamples()) && squared.allocate(grid.nbSamples()) &&
           spectrum.allocate(spectral) && source.allocate(spectral) && band.allocate(spectral) &&
           emitted.allocate(std::max<std::size_t>(1, grid.nbColumns() * aboveCount(grid))) &&
           waveNumber.allocate(spectral) && coupling.allocate(spectral) &&
           stepPhase.allocate(spectral) && phase.allocate(spectral) &&
           (!transform.freeField() || evanescence.allocate(spectral));
  }

  // Bins per column from 1.5 f0 up.
  std::size_t aboveCount(const FieldGridSize& grid) const {
    return static_cast<std::size_t>(grid.nbF) - bands.harmonicBegin;
  }
};

// Wave numbers, nonlinear coupling and one-step attenuation (no dispersion:
// kz depends on c alone). Points that do not propagate keep kz = 0 and no
// coupling: they are only attenuated, and in free field they also decay as
// evanescent waves.
void buildTables(const Probe& probe, const PressureField& field, const std::vector<float>& tAxis,
                 const TransformGrid& transform, float step, SveaArrays& arrays) {
  const FieldGridSize& grid = transform.size;
  const std::vector<float> kx = transformAxisX(transform, field.xAxis, probe);
  const std::vector<float> ky = transformAxisY(transform, field.yAxis, probe);
  const std::vector<float> nu = spectralAxis(tAxis.data(), grid.nbT);
  const float c = probe.soundSpeed;
  const double cd = static_cast<double>(c);
  const double rho = static_cast<double>(probe.density);
  const double pi = static_cast<double>(3.1415927f);
  const float neperPerMhz =
      -probe.attenuationReference * static_cast<float>(std::log(10.0)) / 20.0f;
  for (std::size_t f = 0; f < arrays.attenuation.size(); ++f) {
    const double mhz = static_cast<double>(nu[f] / 1e6f);
    const float exponent =
        static_cast<float>(std::pow(mhz, static_cast<double>(probe.gammaCoefficient))) *
        neperPerMhz * 100.0f * step;
    arrays.attenuation[f] = std::exp(static_cast<double>(exponent));
  }
  forEachSpectralPoint(kx, ky, nu, grid.nbF, c, [&](std::size_t i, std::int32_t f, float squared) {
    const double kz = axialWaveNumber(squared);
    const double omega = 2.0 * pi * static_cast<double>(nu[static_cast<std::size_t>(f)]);
    arrays.waveNumber[i] = kz;
    arrays.coupling[i] = kz > 0 ? (omega / cd) * (omega / cd) * (1 / kz) / (2 * rho * cd * cd) : 0;
    const double advance = kz * static_cast<double>(step);
    arrays.stepPhase[i][0] = std::cos(advance);
    arrays.stepPhase[i][1] = std::sin(advance);
    arrays.phase[i][0] = 1;
    if (transform.freeField()) {
      arrays.evanescence[i] = kz > 0 ? 1.0 : evanescentDecay(squared, step);
    }
  });
}

// The passes of a step below touch every point of a plane or spectrum
// independently: they run over the block [begin, end) of columns they are
// given, the blocks shared among the threads of the pool, and the results do
// not depend on the thread count.

// beta p^2 of the field of the previous plane with beta of plane l, for the
// columns ix in [begin, end) (beta is uniform in y).
void squareWithBeta(const SveaArrays& arrays, const FieldGridSize& grid, std::int32_t l,
                    std::size_t begin, std::size_t end) {
  const std::size_t columnSize =
      static_cast<std::size_t>(grid.nbY) * static_cast<std::size_t>(grid.nbT);
  const std::size_t nz = static_cast<std::size_t>(grid.nbZ);
  double* squared = arrays.squared.get();
  for (std::size_t ix = begin; ix < end; ++ix) {
    const double* column = arrays.field.get() + ix * columnSize;
    const double b = static_cast<double>(arrays.beta[ix * nz + static_cast<std::size_t>(l)]);
    double* target = squared + ix * columnSize;
    for (std::size_t s = 0; s < columnSize; ++s) {
      target[s] = column[s] * column[s] * b;
    }
  }
}

// Explicit Euler step of the interaction-picture spectrum from plane l - 1 to
// plane l, G = G At + dz H (NL e^(i phi)), then the spectrum of the field at
// plane l, G e^(-i l dz kz) / (Nx Ny Nt), in place of H. H is the spectrum of
// beta p^2 of the field at plane l - 1, so its interaction-picture phase is
// phi = (l - 1) dz kz, the phase of the plane where the derivative is taken;
// the phase of plane l would turn every nonlinear contribution by kz dz, which
// is not small on the march steps in use. On entry `phase` holds e^(i phi), on
// exit e^(i l dz kz). With `exactPhase` e^(i phi) is evaluated from (l - 1) dz kz
// instead of being taken from the previous step. In free field the points
// that do not propagate also decay as evanescent waves, in the total spectrum
// and in the kept source-plane spectrum alike. Runs over the columns (ix, iy)
// in [begin, end).
template <bool exactPhase, bool freeField>
void eulerStep(SveaArrays& arrays, const FieldGridSize& grid, std::int32_t l, float step,
               double count, std::size_t begin, std::size_t end) {
  fftw_complex* spectrum = arrays.spectrum.get();
  fftw_complex* source = arrays.source.get();
  fftw_complex* phase = arrays.phase.get();
  const fftw_complex* stepPhase = arrays.stepPhase.get();
  const double* waveNumber = arrays.waveNumber.get();
  const double* coupling = arrays.coupling.get();
  const double* attenuation = arrays.attenuation.data();
  const double dz = static_cast<double>(step);
  const double depth = static_cast<double>(l - 1) * dz;
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t above = arrays.aboveCount(grid);
  for (std::size_t column = begin, i = begin * nbF; column < end; ++column) {
    for (std::size_t f = 0; f < nbF; ++f, ++i) {
      double stepFactor = attenuation[f];
      if constexpr (freeField) {
        stepFactor *= arrays.evanescence[i];
        if (f >= arrays.bands.harmonicBegin) {
          fftw_complex& emitted = arrays.emitted[column * above + f - arrays.bands.harmonicBegin];
          emitted[0] *= arrays.evanescence[i];
          emitted[1] *= arrays.evanescence[i];
        }
      }
      double er;
      double ei;
      if constexpr (exactPhase) {
        const double phi = depth * waveNumber[i];
        er = std::cos(phi);
        ei = std::sin(phi);
      } else {
        er = phase[i][0];
        ei = phase[i][1];
      }
      // NL e^(i phi) with NL = (0, n).
      const double nr = -coupling[i] * ei;
      const double ni = coupling[i] * er;
      const double hr = dz * source[i][0];
      const double hi = dz * source[i][1];
      const double gr = spectrum[i][0] * stepFactor + (hr * nr - hi * ni);
      const double gi = spectrum[i][1] * stepFactor + (hr * ni + hi * nr);
      spectrum[i][0] = gr;
      spectrum[i][1] = gi;
      // Phase of plane l.
      const double lr = er * stepPhase[i][0] - ei * stepPhase[i][1];
      const double li = er * stepPhase[i][1] + ei * stepPhase[i][0];
      phase[i][0] = lr;
      phase[i][1] = li;
      source[i][0] = (gr * lr + gi * li) / count;
      source[i][1] = (gi * lr - gr * li) / count;
    }
  }
}

// Source spectrum from 1.5 f0 up, the part of the linear field that the saved
// peaks need.
void keepEmittedSpectrum(SveaArrays& arrays, const FieldGridSize& grid) {
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t begin = arrays.bands.harmonicBegin;
  const std::size_t above = arrays.aboveCount(grid);
  for (std::size_t column = 0; column < grid.nbColumns(); ++column) {
    std::copy_n(&arrays.spectrum[column * nbF + begin][0], 2 * above,
                &arrays.emitted[column * above][0]);
  }
}

// The linear field of the plane in the re-phased spectrum: the source spectrum
// attenuated over the depth, with the propagation phase of the plane.
struct LinearSpectrum {
  const SveaArrays& arrays;
  std::size_t above;

  // Bin f >= 1.5 f0 of `column`, spectrum index i.
  void at(std::size_t column, std::size_t f, std::size_t i, double& re, double& im) const {
    const fftw_complex& g = arrays.emitted[column * above + f - arrays.bands.harmonicBegin];
    const double d = arrays.linearDecay[f];
    const double pr = arrays.phase[i][0];
    const double pi = arrays.phase[i][1];
    re = (g[0] * pr + g[1] * pi) * d;
    im = (g[1] * pr - g[0] * pi) * d;
  }
};

// The linear field of the plane from 1.5 f0 up into `band` and, below
// 1.5 f0, the total field (`totalBelow`: the spectrum of the fundamental of
// the plane) or zero (the part of the linear field that the saved peaks set
// apart); columns in [first, last).
template <bool totalBelow>
void linearAboveSpectrum(SveaArrays& arrays, const FieldGridSize& grid, std::size_t first,
                         std::size_t last) {
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t begin = arrays.bands.harmonicBegin;
  const LinearSpectrum linear{arrays, arrays.aboveCount(grid)};
  for (std::size_t column = first, i = first * nbF; column < last; ++column) {
    if constexpr (totalBelow) {
      std::copy_n(&arrays.source[i][0], 2 * begin, &arrays.band[i][0]);
    } else {
      std::fill_n(&arrays.band[i][0], 2 * begin, 0.0);
    }
    i += begin;
    for (std::size_t f = begin; f < nbF; ++f, ++i) {
      linear.at(column, f, i, arrays.band[i][0], arrays.band[i][1]);
    }
  }
}

// Spectrum of the second harmonic that the nonlinearity generated into `band`:
// the total field less the linear field in [1.5 f0, 2.5 f0), zero elsewhere;
// columns in [first, last).
void harmonicSpectrum(SveaArrays& arrays, const FieldGridSize& grid, std::size_t first,
                      std::size_t last) {
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t begin = arrays.bands.harmonicBegin;
  const std::size_t end = arrays.bands.harmonicEnd;
  const LinearSpectrum linear{arrays, arrays.aboveCount(grid)};
  for (std::size_t column = first, i = first * nbF; column < last; ++column) {
    std::fill_n(&arrays.band[i][0], 2 * begin, 0.0);
    i += begin;
    for (std::size_t f = begin; f < end; ++f, ++i) {
      double re;
      double im;
      linear.at(column, f, i, re, im);
      arrays.band[i][0] = arrays.source[i][0] - re;
      arrays.band[i][1] = arrays.source[i][1] - im;
    }
    std::fill_n(&arrays.band[i][0], 2 * (nbF - end), 0.0);
    i += nbF - end;
  }
}

// Peaks over time of the stored columns of a field plane into saved plane
// `plane` of `peaks`, the columns ix shared among the threads of `pool`.
void accumulatePeaks(const double* field, const TransformGrid& transform, std::int32_t plane,
                     float* peaks, WorkerPool& pool) {
  const std::size_t nx = static_cast<std::size_t>(transform.nbStoredX);
  const std::size_t ny = static_cast<std::size_t>(transform.nbStoredY);
  const std::size_t columnSize =
      static_cast<std::size_t>(transform.size.nbY) * static_cast<std::size_t>(transform.size.nbT);
  float* planePeaks = peaks + nx * ny * static_cast<std::size_t>(plane);
  pool.forBlocks(nx, 1, [&](std::size_t begin, std::size_t end) {
    for (std::size_t ix = begin; ix < end; ++ix) {
      accumulateColumnPeaks(field + ix * columnSize, transform.nbStoredY, transform.size.nbT,
                            planePeaks + ix, nx);
    }
  });
}

// Peaks of the saved plane `plane` whose re-phased spectrum is in `source`:
// each band is brought to time in `squared`, which the step no longer needs.
void recordBandPeaks(SveaArrays& arrays, const TransformGrid& transform,
                     const FftwPlan& bandInverse, PressureField& field, std::int32_t plane,
                     WorkerPool& pool) {
  const FieldGridSize& grid = transform.size;
  const auto columns = [&](auto fill) {
    pool.forBlocks(grid.nbColumns(), 1,
                   [&](std::size_t begin, std::size_t end) { fill(arrays, grid, begin, end); });
  };
  columns(linearAboveSpectrum<true>);
  bandInverse.execute();
  accumulatePeaks(arrays.squared.get(), transform, plane, field.peakLinear.data(), pool);
  columns(harmonicSpectrum);
  bandInverse.execute();
  accumulatePeaks(arrays.squared.get(), transform, plane, field.peakNonlinear.data(), pool);
}

// Free field: the kept source-plane spectrum from 1.5 f0 up that gives, once
// attenuated and phased to plane l, the linear field whose margin is absorbed,
// from the unnormalised spectrum of that field in `source`; columns in
// [first, last).
void keepAbsorbedEmission(SveaArrays& arrays, const FieldGridSize& grid, double count,
                          std::size_t first, std::size_t last) {
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  const std::size_t begin = arrays.bands.harmonicBegin;
  const std::size_t above = arrays.aboveCount(grid);
  for (std::size_t column = first; column < last; ++column) {
    for (std::size_t f = begin, i = column * nbF + begin; f < nbF; ++f, ++i) {
      // The attenuation of a deep plane may leave nothing to divide by.
      const double decay = arrays.linearDecay[f] * count;
      const double scale = decay > 0 ? 1 / decay : 0;
      const double gr = arrays.source[i][0];
      const double gi = arrays.source[i][1];
      fftw_complex& emitted = arrays.emitted[column * above + f - begin];
      emitted[0] = (gr * arrays.phase[i][0] - gi * arrays.phase[i][1]) * scale;
      emitted[1] = (gr * arrays.phase[i][1] + gi * arrays.phase[i][0]) * scale;
    }
  }
}

// Free field: the interaction-picture spectrum of the field once its margin is
// absorbed, from the spectrum `spectrum` of that field at plane l, whose phase
// e^(i l dz kz) is in `phase`; columns (ix, iy) in [begin, end).
void rephaseAbsorbed(SveaArrays& arrays, const FieldGridSize& grid, std::size_t begin,
                     std::size_t end) {
  fftw_complex* spectrum = arrays.spectrum.get();
  const fftw_complex* phase = arrays.phase.get();
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  for (std::size_t i = begin * nbF; i < end * nbF; ++i) {
    const double gr = spectrum[i][0];
    const double gi = spectrum[i][1];
    spectrum[i][0] = gr * phase[i][0] - gi * phase[i][1];
    spectrum[i][1] = gr * phase[i][1] + gi * phase[i][0];
  }
}

} // namespace

ErrorCode runSvea(Probe& probe, Space& space, const SimulationOptions& options,
                  PressureField& field, const NonlinearParameter& beta, const MessageLog& log,
                  std::int32_t line) {
  std::int32_t nbThreads = 1;
  if (resolveThreadCount(options.nbThreads, nbThreads) != kSuccess) {
    return kInvalidSettings;
  }
  const FieldGridSize grid = prepareField(field, space, log, "\n\n\nBEGIN SVEA ON THE CPU\n\n");
  // The march step z_1 - z_0.
  const float step = space.zMax / static_cast<float>(grid.nbZ - 1);
  const TransformGrid transform = transformGrid(grid, probe, step, options.freeField);
  const FieldGridSize& extent = transform.size;
  SveaArrays arrays;
  if (!arrays.allocate(transform, space.zMax, peakBands(probe, grid))) {
    return reportPropagationMemory();
  }
  double* plane = arrays.field.get();
  WorkerPool pool(nbThreads);

  // Measured plans overwrite their arrays, so all plans are made before any
  // data is written. Declared after the arrays so that they are destroyed first.
  // (Measured plans, threaded or not, may differ in their last bits from one
  // planning to the next.) In free field the transform of the field plane also
  // brings back each absorbed plane, so it is measured too.
  FftwPlan initial =
      FftwPlan::realToComplex(extent.nbX, extent.nbY, extent.nbT, plane, arrays.spectrum.get(),
                              transform.freeField() ? FFTW_MEASURE : FFTW_ESTIMATE, nbThreads);
  const FftwPlan forward =
      FftwPlan::realToComplex(extent.nbX, extent.nbY, extent.nbT, arrays.squared.get(),
                              arrays.source.get(), FFTW_MEASURE, nbThreads);
  const FftwPlan inverse = FftwPlan::complexToReal(
      extent.nbX, extent.nbY, extent.nbT, arrays.source.get(), plane, FFTW_MEASURE, nbThreads);
  const FftwPlan bandInverse =
      FftwPlan::complexToReal(extent.nbX, extent.nbY, extent.nbT, arrays.band.get(),
                              arrays.squared.get(), FFTW_MEASURE, nbThreads);
  if (!initial || !forward || !inverse || !bandInverse) {
    return reportPropagationMemory();
  }

  defineSourcePlane(field.xAxis, field.yAxis, space.tAxis, grid.nbX, grid.nbY, grid.nbT, plane,
                    probe);
  if (transform.freeField()) {
    embedStoredBlock(plane, transform);
  }
  buildTables(probe, field, space.tAxis, transform, step, arrays);
  log.sayf(2, "\nCompute field with SVEA \n(Nx, Ny, Nz/Nz2, Nt) -> (%d, %d, %d/%d, %d)\n", grid.nbX,
           grid.nbY, grid.nbZ, grid.nbZ2, grid.nbT);

  const ErrorCode provisional = sampleBetaOnTransformGrid(
      beta, probe.linePositions[static_cast<std::size_t>(line)], transform, field.xAxis,
      probe.pitch, arrays.marchZ, options.saveAllField, arrays.beta);
  if (options.reconstructionDas && allocateFullField(field, grid) != kSuccess) {
    return kOutOfMemory;
  }
  initial.execute();
  if (!transform.freeField()) {
    initial.reset();
  }
  keepEmittedSpectrum(arrays, extent);

  // Plane 0, the source: the field is the linear field, nothing is generated yet.
  recordBlock(plane, extent.nbY, field.peakLinear, field, grid, 0, 0);

  // Planes done and time left on a terminal, unless the log already prints a
  // line per plane.
  ProgressDisplay progress =
      ProgressDisplay::onTerminal("Propagation", "planes", log.getLevel() < 2);
  progress.update(1, grid.nbZ);
  const double count = static_cast<double>(extent.nbSamples());
  const auto nbColumnsX = static_cast<std::size_t>(extent.nbX);
  // A pass over the spectral columns, shared among the threads.
  const auto columns = [&](auto pass) {
    pool.forBlocks(extent.nbColumns(), 1,
                   [&](std::size_t begin, std::size_t end) { pass(arrays, extent, begin, end); });
  };
  std::int32_t saved = 1;
  for (std::int32_t l = 1; l < grid.nbZ; ++l) {
    const float z = arrays.marchZ[static_cast<std::size_t>(l)];
    std::clock_t mark;
    startClock(mark);
    log.sayf(2, "Compute for z = %.1f mm ", z * 1000);

    pool.forBlocks(nbColumnsX, 1, [&](std::size_t begin, std::size_t end) {
      squareWithBeta(arrays, extent, l, begin, end);
    });
    forward.execute();
    const bool exactPhase = (l - 1) % kPhaseRefreshInterval == 0;
    pool.forBlocks(extent.nbColumns(), 1, [&](std::size_t begin, std::size_t end) {
      if (transform.freeField()) {
        if (exactPhase) {
          eulerStep<true, true>(arrays, extent, l, step, count, begin, end);
        } else {
          eulerStep<false, true>(arrays, extent, l, step, count, begin, end);
        }
      } else if (exactPhase) {
        eulerStep<true, false>(arrays, extent, l, step, count, begin, end);
      } else {
        eulerStep<false, false>(arrays, extent, l, step, count, begin, end);
      }
    });
    for (std::size_t f = 0; f < arrays.linearDecay.size(); ++f) {
      arrays.linearDecay[f] *= arrays.attenuation[f];
    }

    // Saved planes that no march plane meets (saveDz not a multiple of dz) are
    // passed over, so that the later ones that do meet a march plane are filled.
    while (saved < grid.nbZ2 && field.planeZ[static_cast<std::size_t>(saved)] < z - 1e-5f) {
      ++saved;
    }
    const bool save =
        saved < grid.nbZ2 && std::fabs(z - field.planeZ[static_cast<std::size_t>(saved)]) < 1e-5f;
    if (save) {
      recordBandPeaks(arrays, transform, bandInverse, field, saved, pool);
    }
    inverse.execute();
    if (save) {
      if (!field.fullField.empty()) {
        accumulateBlockFullField(plane, extent.nbY, field.fullField.data(), grid.nbX, grid.nbY,
                                 grid.nbZ2, grid.nbT, saved,
                                 planeDelaySamples(z, probe.soundSpeed, probe.samplingFrequency));
      }
      ++saved;
    }
    if (transform.absorbsAfter(l)) {
      // The march goes on from the absorbed field, and the linear field that
      // the saved peaks set apart is absorbed alike.
      absorbMargin(plane, transform);
      initial.execute();
      columns(rephaseAbsorbed);
      columns(linearAboveSpectrum<false>);
      bandInverse.execute();
      absorbMargin(arrays.squared.get(), transform);
      forward.execute();
      pool.forBlocks(extent.nbColumns(), 1, [&](std::size_t begin, std::size_t end) {
        keepAbsorbedEmission(arrays, extent, count, begin, end);
      });
    }
    log.sayf(2, "[%.1f ms]\n", elapsedMs(mark));
    progress.update(l + 1, grid.nbZ);
  }

  const ErrorCode result = finishField(field, probe, space, options, grid, provisional);
  log.say(2, "\nEND OF SVEA\n\n");
  return result;
}

} // namespace echo
