#include "propagation/TransformGrid.h"

#include <algorithm>
#include <cmath>

#include "config/Probe.h"
#include "propagation/BetaSampling.h"

namespace echo {

namespace {

// Margin on each side, in wavelengths of the centre frequency, and at least
// this many columns so that the weights fall smoothly over several samples.
constexpr double kMarginWavelengths = 3.0;
constexpr std::int32_t kMinMarginColumns = 8;
// Weight in the middle of the margin: exp(-kAbsorption).
constexpr double kAbsorption = 4.0;
// Depth between two absorptions as a fraction of the margin width on one side:
// a wave travelling at up to about 60 degrees from the axis is caught in the
// margin at least twice on its way through it.
constexpr double kIntervalOverMargin = 0.5;

// Smallest size >= n whose prime factors are 2, 3, 5 and 7 (fast transforms).
std::int32_t transformSize(std::int32_t n) {
  for (std::int32_t size = n;; ++size) {
    std::int32_t rest = size;
    for (const std::int32_t factor : {2, 3, 5, 7}) {
      while (rest % factor == 0) {
        rest /= factor;
      }
    }
    if (rest == 1) {
      return size;
    }
  }
}

// Weights of one axis of `stored` points extended to `size`: 1 on the stored
// points, exp(-kAbsorption u^2) in the margin, u the distance to the nearer
// stored point (through the periodicity) over the distance of the middle of
// the margin.
std::vector<double> marginWeights(std::int32_t stored, std::int32_t size) {
  std::vector<double> weights(static_cast<std::size_t>(size), 1.0);
  const double middle = static_cast<double>(size - stored + 1) / 2;
  for (std::int32_t i = stored; i < size; ++i) {
    const double u = static_cast<double>(std::min(i - stored + 1, size - i)) / middle;
    weights[static_cast<std::size_t>(i)] = std::exp(-kAbsorption * u * u);
  }
  return weights;
}

// Columns of the margin on each side of an axis of `stored` points spaced
// `step` apart; none for a single point (a field uniform along that axis).
std::int32_t marginColumns(std::int32_t stored, double wavelength, double step) {
  if (stored < 2) {
    return 0;
  }
  const auto columns = static_cast<std::int32_t>(std::ceil(kMarginWavelengths * wavelength / step));
  return std::max(kMinMarginColumns, columns);
}

// Applies f(weight, trace) to every trace of the margin (weight != 1) and
// g(trace) to every trace of the stored block.
// Abscissae of the margin columns Nx ... Px - 1 in the frame of the stored
// x axis `x` (pitch apart): the first half beyond the last stored column, the
// second half, through the periodicity, before the first one.
std::vector<float> marginAbscissae(const TransformGrid& transform, const std::vector<float>& x,
                                   float pitch) {
  const std::int32_t stored = transform.nbStoredX;
  const std::int32_t size = transform.size.nbX;
  std::vector<float> abscissae;
  for (std::int32_t i = stored; i < size; ++i) {
    const std::int32_t after = i - stored + 1;
    const std::int32_t before = size - i;
    abscissae.push_back(after <= before ? x[static_cast<std::size_t>(stored - 1)] +
                                              static_cast<float>(after) * pitch
                                        : x[0] - static_cast<float>(before) * pitch);
  }
  return abscissae;
}

template <class Margin, class Block>
void forEachTrace(double* plane, const TransformGrid& transform, Margin margin, Block block) {
  const std::size_t nt = static_cast<std::size_t>(transform.size.nbT);
  double* trace = plane;
  for (const double wx : transform.weightX) {
    for (const double wy : transform.weightY) {
      const double weight = wx * wy;
      if (weight == 1.0) {
        block(trace, nt);
      } else {
        margin(weight, trace, nt);
      }
      trace += nt;
    }
  }
}

} // namespace

TransformGrid transformGrid(const FieldGridSize& grid, const Probe& probe, float marchStep,
                            bool freeField) {
  TransformGrid transform;
  transform.size = grid;
  transform.nbStoredX = grid.nbX;
  transform.nbStoredY = grid.nbY;
  if (!freeField) {
    return transform;
  }
  const double wavelength =
      static_cast<double>(probe.soundSpeed) / static_cast<double>(probe.centralFrequency);
  const double pitch = static_cast<double>(probe.pitch);
  const double pitchY = static_cast<double>(probe.pitchY);
  const std::int32_t marginX = marginColumns(grid.nbX, wavelength, pitch);
  const std::int32_t marginY = marginColumns(grid.nbY, wavelength, pitchY);
  transform.size.nbX = marginX > 0 ? transformSize(grid.nbX + 2 * marginX) : grid.nbX;
  transform.size.nbY = marginY > 0 ? transformSize(grid.nbY + 2 * marginY) : grid.nbY;
  transform.weightX = marginWeights(grid.nbX, transform.size.nbX);
  transform.weightY = marginWeights(grid.nbY, transform.size.nbY);
  // The narrower margin sets the depth between absorptions.
  double margin = 1e30;
  if (marginX > 0) {
    margin = std::min(margin, marginX * pitch);
  }
  if (marginY > 0) {
    margin = std::min(margin, marginY * pitchY);
  }
  const double planes = std::floor(kIntervalOverMargin * margin / static_cast<double>(marchStep));
  transform.interval = static_cast<std::int32_t>(std::clamp(planes, 1.0, 1e6));
  return transform;
}

std::vector<float> transformAxisX(const TransformGrid& transform, const std::vector<float>& x,
                                  const Probe& probe) {
  if (!transform.freeField()) {
    return spectralAxis(x.data(), transform.size.nbX);
  }
  return spectralAxisOfStep(probe.pitch, transform.size.nbX);
}

std::vector<float> transformAxisY(const TransformGrid& transform, const std::vector<float>& y,
                                  const Probe& probe) {
  if (!transform.freeField()) {
    return spectralAxis(y.data(), transform.size.nbY);
  }
  return spectralAxisOfStep(probe.pitchY, transform.size.nbY);
}

ErrorCode sampleBetaOnTransformGrid(const NonlinearParameter& beta, float lineX,
                                    const TransformGrid& transform, const std::vector<float>& x,
                                    float pitch, const std::vector<float>& marchZ, bool writeFile,
                                    std::vector<float>& samples) {
  const ErrorCode result = sampleBetaOnGrid(beta, lineX, x, marchZ, writeFile, samples);
  if (transform.freeField()) {
    std::vector<float> margin;
    sampleBetaOnGrid(beta, lineX, marginAbscissae(transform, x, pitch), marchZ, false, margin);
    samples.insert(samples.end(), margin.begin(), margin.end());
  }
  return result;
}

void embedStoredBlock(double* plane, const TransformGrid& transform) {
  const std::size_t nt = static_cast<std::size_t>(transform.size.nbT);
  const std::size_t nx = static_cast<std::size_t>(transform.nbStoredX);
  const std::size_t ny = static_cast<std::size_t>(transform.nbStoredY);
  const std::size_t rows = static_cast<std::size_t>(transform.size.nbY);
  const std::size_t columns = static_cast<std::size_t>(transform.size.nbX);
  // Last trace first: every trace moves to an index at or after its own.
  for (std::size_t ix = nx; ix-- > 0;) {
    for (std::size_t iy = ny; iy-- > 0;) {
      const double* source = plane + (ix * ny + iy) * nt;
      std::copy_backward(source, source + nt, plane + (ix * rows + iy) * nt + nt);
    }
  }
  for (std::size_t ix = 0; ix < columns; ++ix) {
    const std::size_t firstZero = ix < nx ? ny : 0;
    std::fill(plane + (ix * rows + firstZero) * nt, plane + (ix + 1) * rows * nt, 0.0);
  }
}

void absorbMargin(double* plane, const TransformGrid& transform) {
  forEachTrace(
      plane, transform,
      [](double weight, double* trace, std::size_t n) {
        for (std::size_t it = 0; it < n; ++it) {
          trace[it] *= weight;
        }
      },
      [](double*, std::size_t) {});
}

void keepAbsorbedPart(double* plane, const TransformGrid& transform) {
  forEachTrace(
      plane, transform,
      [](double weight, double* trace, std::size_t n) {
        const double removed = weight - 1.0;
        for (std::size_t it = 0; it < n; ++it) {
          trace[it] *= removed;
        }
      },
      [](double* trace, std::size_t n) { std::fill_n(trace, n, 0.0); });
}

double evanescentDecay(float squared, float step) {
  return std::exp(-std::sqrt(-static_cast<double>(squared)) * static_cast<double>(6.2831855f) *
                  static_cast<double>(step));
}

} // namespace echo
