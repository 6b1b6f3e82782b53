#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include <fftw3.h>

#include "config/Probe.h"
#include "medium/NonlinearParameter.h"
#include "propagation/BandTransforms.h"
#include "propagation/FftwArray.h"
#include "propagation/FftwPlan.h"
#include "propagation/TransformGrid.h"

namespace echo {
namespace {

// Only 2, 3, 5 and 7 divide n.
bool hasSmallFactors(std::int32_t n) {
  for (const std::int32_t factor : {2, 3, 5, 7}) {
    while (n % factor == 0) {
      n /= factor;
    }
  }
  return n == 1;
}

// A 1 MHz probe of 0.3 mm pitch in water: a wavelength is 5 columns, so the
// margin holds 15 columns on each side.
Probe waterProbe() {
  Probe probe;
  probe.pitch = 3e-4f;
  probe.pitchY = 3e-4f;
  probe.soundSpeed = 1500;
  probe.centralFrequency = 1e6f;
  return probe;
}

FieldGridSize gridOf(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT, std::int32_t nbZ) {
  FieldGridSize grid;
  grid.nbX = nbX;
  grid.nbY = nbY;
  grid.nbT = nbT;
  grid.nbF = nbT / 2 + 1;
  grid.nbZ = nbZ;
  grid.nbZ2 = nbZ;
  return grid;
}

TEST(TransformGrid, PeriodicGridIsTheStoredGrid) {
  const FieldGridSize grid = gridOf(10, 6, 8, 5);
  const TransformGrid transform = transformGrid(grid, waterProbe(), 1e-4f, false);
  EXPECT_FALSE(transform.freeField());
  EXPECT_EQ(transform.size.nbX, 10);
  EXPECT_EQ(transform.size.nbY, 6);
  for (std::int32_t k = 0; k < 5; ++k) {
    EXPECT_FALSE(transform.absorbsAfter(k));
  }
}

// Both axes extended by three wavelengths a side to fast transform sizes, a
// single elevation row (a field uniform in y) left alone; weights 1 on the
// stored points, falling toward the middle of the margin, the same at the
// same distance from either side of the stored block; an absorption every
// half margin (2.25 mm = 22 planes of 0.1 mm), never after the last plane.
TEST(TransformGrid, FreeFieldExtendsTheGridWithAnAbsorbingMargin) {
  const FieldGridSize grid = gridOf(128, 64, 16, 88);
  const TransformGrid transform = transformGrid(grid, waterProbe(), 1e-4f, true);
  ASSERT_TRUE(transform.freeField());
  EXPECT_GE(transform.size.nbX, 128 + 30);
  EXPECT_GE(transform.size.nbY, 64 + 30);
  EXPECT_LT(transform.size.nbX, 128 + 40);
  EXPECT_TRUE(hasSmallFactors(transform.size.nbX));
  EXPECT_TRUE(hasSmallFactors(transform.size.nbY));
  EXPECT_EQ(transform.size.nbT, 16);
  EXPECT_EQ(transform.interval, 22);
  EXPECT_TRUE(transform.absorbsAfter(21));
  EXPECT_FALSE(transform.absorbsAfter(22));
  EXPECT_TRUE(transform.absorbsAfter(43));
  EXPECT_FALSE(transform.absorbsAfter(87));

  const std::vector<double>& w = transform.weightX;
  ASSERT_EQ(w.size(), static_cast<std::size_t>(transform.size.nbX));
  for (std::size_t i = 0; i < 128; ++i) {
    EXPECT_EQ(w[i], 1.0) << i;
  }
  const std::size_t size = w.size();
  const std::size_t margin = size - 128;
  for (std::size_t d = 1; d <= margin / 2; ++d) {
    EXPECT_LT(w[128 + d - 1], d == 1 ? 1.0 : w[128 + d - 2]) << d;
    EXPECT_EQ(w[128 + d - 1], w[size - d]) << d;
  }
  EXPECT_LT(w[128 + margin / 2], 0.05);

  const TransformGrid flat = transformGrid(gridOf(32, 1, 16, 10), waterProbe(), 1e-4f, true);
  EXPECT_EQ(flat.size.nbY, 1);
  EXPECT_EQ(flat.weightY, std::vector<double>{1.0});
}

// The stored plane spread over the extended grid: trace (ix, iy) of the
// stored layout moves to (ix, iy) of the extended one, zeros elsewhere; the
// absorption leaves the stored block as it is and removes from the margin
// exactly the part that keepAbsorbedPart keeps.
TEST(TransformGrid, StoredBlockIsEmbeddedAndNeverAbsorbed) {
  const FieldGridSize grid = gridOf(3, 2, 4, 10);
  const TransformGrid transform = transformGrid(grid, waterProbe(), 1e-4f, true);
  const std::size_t nx = static_cast<std::size_t>(transform.size.nbX);
  const std::size_t ny = static_cast<std::size_t>(transform.size.nbY);
  const std::size_t nt = 4;
  std::vector<double> plane(nx * ny * nt, -1.0);
  for (std::size_t i = 0; i < 3 * 2 * nt; ++i) {
    plane[i] = static_cast<double>(i + 1);
  }
  embedStoredBlock(plane.data(), transform);
  for (std::size_t ix = 0; ix < nx; ++ix) {
    for (std::size_t iy = 0; iy < ny; ++iy) {
      for (std::size_t it = 0; it < nt; ++it) {
        const double expected =
            ix < 3 && iy < 2 ? static_cast<double>((ix * 2 + iy) * nt + it + 1) : 0.0;
        ASSERT_EQ(plane[(ix * ny + iy) * nt + it], expected) << ix << " " << iy << " " << it;
      }
    }
  }

  std::vector<double> field(nx * ny * nt);
  for (std::size_t i = 0; i < field.size(); ++i) {
    field[i] = std::sin(0.37 * static_cast<double>(i)) + 2;
  }
  std::vector<double> absorbed = field;
  std::vector<double> removed = field;
  absorbMargin(absorbed.data(), transform);
  keepAbsorbedPart(removed.data(), transform);
  for (std::size_t ix = 0; ix < nx; ++ix) {
    for (std::size_t iy = 0; iy < ny; ++iy) {
      for (std::size_t it = 0; it < nt; ++it) {
        const std::size_t i = (ix * ny + iy) * nt + it;
        if (ix < 3 && iy < 2) {
          EXPECT_EQ(absorbed[i], field[i]);
          EXPECT_EQ(removed[i], 0.0);
        } else {
          EXPECT_LT(absorbed[i], field[i]);
          EXPECT_NEAR(absorbed[i] - removed[i], field[i], 1e-12);
        }
      }
    }
  }
}

// The margin columns take the nonlinear parameter at their own abscissae:
// beyond the last stored column for the first half of the margin, before the
// first one for the second half. A map of 2 left of x = 1 mm and 5 from there.
TEST(TransformGrid, MarginColumnsSampleTheMapAtTheirAbscissae) {
  const Probe probe = waterProbe();
  const TransformGrid transform = transformGrid(gridOf(8, 1, 4, 2), probe, 1e-3f, true);
  std::vector<float> x;
  for (std::int32_t i = 0; i < 8; ++i) {
    x.push_back(static_cast<float>(i - 4) * probe.pitch); // -1.2 ... 0.9 mm
  }
  NonlinearParameter beta;
  beta.nbX = 2;
  beta.nbZ = 1;
  beta.xAxis = {-1.0f, 1e-3f};
  beta.zAxis = {0.0f};
  beta.betaMap = {2.0f, 5.0f};
  std::vector<float> samples;
  ASSERT_EQ(sampleBetaOnTransformGrid(beta, 0.0f, transform, x, probe.pitch, {0.0f, 1e-3f}, false,
                                      samples),
            kSuccess);
  const std::size_t size = static_cast<std::size_t>(transform.size.nbX);
  ASSERT_EQ(samples.size(), 2 * size);
  const std::size_t margin = size - 8;
  for (std::size_t ix = 0; ix < size; ++ix) {
    // Columns at or beyond 1 mm: the last stored one is at 0.9 mm.
    const bool right = ix >= 8 && ix - 8 < (margin + 1) / 2;
    EXPECT_EQ(samples[2 * ix], right ? 5.0f : 2.0f) << ix;
    EXPECT_EQ(samples[2 * ix + 1], samples[2 * ix]) << ix;
  }
}

// A plane whose traces hold frequencies up to bin 5 only: the linear band is
// bins 0 ... 5, the band of its square 0 ... 10; the band-limited transforms
// give the 3-D transform on those bins and bring back the plane.
TEST(BandTransforms, MatchTheThreeDimensionalTransformsOnTheirBands) {
  const FieldGridSize grid = gridOf(6, 5, 32, 2);
  FftwArray<double> plane(grid.nbSamples());
  FftwArray<fftw_complex> spectrum(grid.nbSpectral());
  FftwArray<double> reference(grid.nbSamples());
  FftwArray<fftw_complex> referenceSpectrum(grid.nbSpectral());
  BandTransforms bands;
  ASSERT_TRUE(bands.planTraces(grid, plane.get(), spectrum.get(), 1));
  const FftwPlan forward = FftwPlan::realToComplex(grid.nbX, grid.nbY, grid.nbT, reference.get(),
                                                   referenceSpectrum.get(), FFTW_ESTIMATE);
  const FftwPlan inverse = FftwPlan::complexToReal(
      grid.nbX, grid.nbY, grid.nbT, referenceSpectrum.get(), reference.get(), FFTW_ESTIMATE);

  const std::size_t nt = 32;
  for (std::size_t column = 0; column < grid.nbColumns(); ++column) {
    for (std::size_t it = 0; it < nt; ++it) {
      const double phase = 2 * M_PI * static_cast<double>(it) / static_cast<double>(nt);
      plane[column * nt + it] = reference[column * nt + it] =
          static_cast<double>(column % 7) * std::cos(2 * phase) +
          std::sin(5 * phase + static_cast<double>(column)) + 0.5;
    }
  }
  bands.transformTraces();
  ASSERT_TRUE(bands.planBands());
  EXPECT_EQ(bands.bins(BandTransforms::Band::linear), 6);
  EXPECT_EQ(bands.bins(BandTransforms::Band::nonlinear), 11);

  bands.transformLaterally(BandTransforms::Band::linear);
  forward.execute();
  const std::size_t nbF = static_cast<std::size_t>(grid.nbF);
  for (std::size_t column = 0; column < grid.nbColumns(); ++column) {
    for (std::size_t f = 0; f < nbF; ++f) {
      const std::size_t i = column * nbF + f;
      if (f >= 6) {
        // Outside the band the spectrum only holds the transforms along t.
        spectrum[i][0] = spectrum[i][1] = 0.0;
        continue;
      }
      EXPECT_NEAR(spectrum[i][0], referenceSpectrum[i][0], 1e-9) << column << " " << f;
      EXPECT_NEAR(spectrum[i][1], referenceSpectrum[i][1], 1e-9) << column << " " << f;
    }
  }
  bands.inverse(BandTransforms::Band::linear);
  inverse.execute();
  for (std::size_t i = 0; i < grid.nbSamples(); ++i) {
    EXPECT_NEAR(plane[i], reference[i], 1e-9) << i;
  }
}

} // namespace
} // namespace echo
