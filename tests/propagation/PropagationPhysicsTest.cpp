#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "propagation/PropagationSetup.h"

namespace echo::test {
namespace {

// A plane wave: the aperture covers every column and row of the periodic grid
// and nothing is focused, so only kx = ky = 0 is excited. The source is a
// 10-cycle burst at f0 = 1 MHz sampled at 32 MHz with 2-cycle ramps, placed in
// the middle of a 512-sample window (samples 96 ... 415, flat top 160 ... 351).
constexpr double kF0 = 1e6;
constexpr double kFs = 32e6;
constexpr std::int32_t kPerPeriod = 32;
constexpr std::int32_t kNbT = 512;
// Four periods inside the flat top, three periods after the start of the
// emission, in retarded time, where the lossless plane wave is locally a pure
// sinusoid at the source.
constexpr std::size_t kWindowLength = 4 * kPerPeriod;

// The plane wave of a free-field propagation: an 80 mm aperture (160
// elements, 0.5 mm pitch) filling a 2-D grid of one elevation row, in a
// 1024-sample window (32 us). On its axis the field is the plane wave until
// the waves from the edges of the aperture arrive: down to 40 mm at least
// 11 us after the emission, after the 10-cycle bursts (in the last ramp of the
// 12-cycle ones); nearer the probe they come so late that they wrap in the
// window to before the emission. The saved planes are 1 mm apart.
constexpr std::int32_t kFreeFieldColumns = 160;

void makeFreeFieldPlaneWave(PropagationCase& c, float dz, float zMax) {
  c.setGrid(kFreeFieldColumns, 1, 2 * kNbT, dz, zMax);
  c.space.saveDz = std::max(dz, 1e-3f);
  c.setAperture(kFreeFieldColumns, 5e-4f, 1e-3f);
  c.options.freeField = true;
}

void makePlaneWave(PropagationCase& c, float amplitude, float dz, float zMax,
                   bool freeField = false) {
  if (freeField) {
    makeFreeFieldPlaneWave(c, dz, zMax);
  } else {
    c.setGrid(2, 2, kNbT, dz, zMax);
    c.setAperture(2, 3e-4f, 1e-3f);
  }
  c.setBurst(static_cast<float>(kF0), static_cast<float>(kFs), 10, 2, amplitude);
}

// The column of the plane wave looked at: the first of the periodic grid, the
// middle one in free field.
std::int32_t axisColumn(const PropagationCase& c) {
  return c.options.freeField ? c.field.nbX / 2 : 0;
}

// The saved plane at depth z.
std::int32_t planeAt(const PropagationCase& c, double z) {
  return static_cast<std::int32_t>(std::lround(z / static_cast<double>(c.space.saveDz)));
}

// Complex amplitudes of the fundamental and the second harmonic in the flat top.
struct Harmonics {
  std::complex<double> first;
  std::complex<double> second;
};

Harmonics flatTopHarmonics(const PropagationCase& c, std::int32_t plane) {
  const std::vector<double> x = c.trace(axisColumn(c), 0, plane);
  const auto start = static_cast<std::size_t>(c.probe.sourceStartIndex + 3 * kPerPeriod);
  return {dftBin(x, start, kWindowLength, 4), dftBin(x, start, kWindowLength, 8)};
}

std::string gridName(const testing::TestParamInfo<bool>& freeField) {
  return freeField.param ? "FreeField" : "Periodic";
}

double amplitudeOf(std::complex<double> bin) {
  return 2 * std::abs(bin) / static_cast<double>(kWindowLength);
}

// Phase (degrees) of the second harmonic relative to the square of the
// fundamental. For p1 = A sin(w tau) the physical second harmonic grows as
// +sin(2 w tau) (Fubini), i.e. +90 degrees.
double secondHarmonicPhase(const Harmonics& h) {
  return std::arg(h.second / (h.first * h.first)) * 180 / M_PI;
}

class EachSolver : public testing::TestWithParam<bool> {};

TEST_P(EachSolver, PlaneWavePeakStaysConstantInLosslessMedium) {
  PropagationCase c;
  makePlaneWave(c, 1e5f, 5e-4f, 0.04f);
  ASSERT_EQ(c.run(GetParam()), kSuccess);
  const float source = c.peak(c.field.peakLinear, 0, 0, 0);
  EXPECT_NEAR(source, 1e5f, 1e3f);
  for (std::int32_t l = 0; l < c.field.nbPlanes; ++l) {
    for (std::int32_t ix = 0; ix < 2; ++ix) {
      EXPECT_NEAR(c.peak(c.field.peakLinear, ix, 1, l) / source, 1.0f, 0.005f) << "plane " << l;
    }
  }
}

TEST_P(EachSolver, ZeroNonlinearParameterLeavesLinearPropagation) {
  PropagationCase c;
  makePlaneWave(c, 1e6f, 5e-4f, 0.01f);
  c.setAttenuation(0.5f, 1.0f);
  ASSERT_EQ(c.run(GetParam()), kSuccess);
  for (std::int32_t l = 0; l < c.field.nbPlanes; ++l) {
    // GASM: the nonlinear part is exactly zero. SVEA: the second-harmonic band
    // of the generated field, rounding only.
    const float linear = c.peak(c.field.peakLinear, 0, 0, l);
    const float nonlinear = c.peak(c.field.peakNonlinear, 0, 0, l);
    if (GetParam()) {
      EXPECT_LT(nonlinear, 1e-3f * linear) << "plane " << l;
    } else {
      EXPECT_EQ(nonlinear, 0.0f) << "plane " << l;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Solvers, EachSolver, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& solver) {
                           return solver.param ? "Svea" : "Gasm";
                         });

struct AttenuationCase {
  bool svea;
  float gamma;
};

void PrintTo(const AttenuationCase& c, std::ostream* os) {
  *os << (c.svea ? "SVEA" : "GASM") << ", gamma " << c.gamma;
}

class PowerLawAttenuation : public testing::TestWithParam<AttenuationCase> {};

// Each frequency decays as exp(-alpha0 (f / 1 MHz)^gamma (100 ln 10 / 20) dz):
// the f0 component of a 2 MHz plane wave between 10 mm and 40 mm.
TEST_P(PowerLawAttenuation, CentreFrequencyDecaysAtPowerLawRate) {
  PropagationCase c;
  c.setGrid(2, 2, kNbT, 5e-4f, 0.04f);
  c.setAperture(2, 3e-4f, 1e-3f);
  c.setBurst(2e6f, static_cast<float>(kFs), 10, 2, 1e5f);
  const double alpha0 = 0.5;
  c.setAttenuation(static_cast<float>(alpha0), GetParam().gamma);
  ASSERT_EQ(c.run(GetParam().svea), kSuccess);
  const auto bin = static_cast<std::size_t>(2e6 * kNbT / kFs);
  const double near = std::abs(dftBin(c.trace(0, 0, 20), 0, kNbT, bin));
  const double far = std::abs(dftBin(c.trace(0, 0, 80), 0, kNbT, bin));
  const double nepersPerMetre =
      alpha0 * std::pow(2.0, static_cast<double>(GetParam().gamma)) * 100 * std::log(10.0) / 20;
  const double expected = std::exp(-nepersPerMetre * 0.03);
  EXPECT_NEAR(far / near, expected, 0.02 * expected);
}

INSTANTIATE_TEST_SUITE_P(Solvers, PowerLawAttenuation,
                         testing::Values(AttenuationCase{false, 1.0f}, AttenuationCase{false, 1.5f},
                                         AttenuationCase{true, 1.0f}, AttenuationCase{true, 1.5f}),
                         [](const testing::TestParamInfo<AttenuationCase>& solver) {
                           return std::string(solver.param.svea ? "Svea" : "Gasm") + "Gamma" +
                                  (solver.param.gamma == 1.0f ? "1" : "1_5");
                         });

// Quasi-linear plane wave: p2 = beta z / (2 rho c^3) d(p1^2)/dtau, whose
// amplitude on a sinusoid of amplitude A is beta w A^2 z / (2 rho c^3); on the
// periodic grid and in free field.
class GasmSecondHarmonic : public testing::TestWithParam<bool> {};

TEST_P(GasmSecondHarmonic, GrowsLinearlyAtTheQuasiLinearRate) {
  PropagationCase c;
  const double amplitude = 1e5;
  const double beta = 3.5;
  makePlaneWave(c, static_cast<float>(amplitude), 5e-4f, 0.04f, GetParam());
  c.setBeta(static_cast<float>(beta));
  ASSERT_EQ(c.run(false), kSuccess);
  const double omega = 2 * M_PI * kF0;
  const double c3 = std::pow(static_cast<double>(kSoundSpeed), 3);
  for (const double depth : {0.01, 0.02, 0.04}) {
    const std::int32_t plane = planeAt(c, depth);
    const auto z = static_cast<double>(c.field.planeZ[static_cast<std::size_t>(plane)]);
    const double expected = beta * omega * amplitude * amplitude * z / (2 * kDensity * c3);
    EXPECT_NEAR(static_cast<double>(c.peak(c.field.peakNonlinear, axisColumn(c), 0, plane)),
                expected, 0.03 * expected)
        << "z = " << z;
    const Harmonics h = flatTopHarmonics(c, plane);
    EXPECT_NEAR(amplitudeOf(h.second), expected, 0.03 * expected) << "z = " << z;
    EXPECT_NEAR(secondHarmonicPhase(h), 90.0, 3.0) << "z = " << z;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, GasmSecondHarmonic, testing::Bool(), gridName);

// Lossless plane wave before the shock: p / A = sum 2 J_n(n s) / (n s) sin(n w tau),
// s = z beta w A / (rho c^3); the second harmonic up to s = 0.5, on the
// periodic grid and in free field.
class SveaSecondHarmonic : public testing::TestWithParam<bool> {};

TEST_P(SveaSecondHarmonic, FollowsFubiniSolution) {
  PropagationCase c;
  const double beta = 3.5;
  const double omega = 2 * M_PI * kF0;
  const double c3 = std::pow(static_cast<double>(kSoundSpeed), 3);
  const double zMax = 0.04;
  const double amplitude = 0.5 * kDensity * c3 / (zMax * beta * omega); // s = 0.5 at zMax
  makePlaneWave(c, static_cast<float>(amplitude), 1e-4f, static_cast<float>(zMax), GetParam());
  c.setBeta(static_cast<float>(beta));
  ASSERT_EQ(c.run(true), kSuccess);
  for (const double depth : {0.008, 0.02, 0.04}) {
    const std::int32_t plane = planeAt(c, depth);
    const auto z = static_cast<double>(c.field.planeZ[static_cast<std::size_t>(plane)]);
    const double s = z * beta * omega * amplitude / (kDensity * c3);
    const double fubini = 2 * std::cyl_bessel_j(2.0, 2 * s) / (2 * s);
    const Harmonics h = flatTopHarmonics(c, plane);
    EXPECT_NEAR(amplitudeOf(h.second) / amplitude, fubini, 0.05 * fubini) << "sigma = " << s;
    EXPECT_NEAR(secondHarmonicPhase(h), 90.0, 3.0) << "sigma = " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, SveaSecondHarmonic, testing::Bool(), gridName);

// Without nonlinearity the SVEA peaks are those of GASM, the linear field and
// zero, also for a 2-cycle pulse whose own spectrum reaches well beyond 1.5 f0
// (a cut of the total field would put about 12 % of its peak into the
// harmonic band).
TEST(SveaBandPeaks, WithoutNonlinearityAreTheLinearFieldForABroadbandPulse) {
  PropagationCase gasm;
  PropagationCase svea;
  for (PropagationCase* c : {&gasm, &svea}) {
    c->setGrid(2, 2, kNbT, 5e-4f, 0.02f);
    c->setAperture(2, 3e-4f, 1e-3f);
    c->setBurst(static_cast<float>(kF0), static_cast<float>(kFs), 2, 1, 1e6f);
    c->setAttenuation(0.5f, 1.1f);
  }
  ASSERT_EQ(gasm.run(false), kSuccess);
  ASSERT_EQ(svea.run(true), kSuccess);
  for (std::int32_t l = 0; l < svea.field.nbPlanes; ++l) {
    const float linear = gasm.peak(gasm.field.peakLinear, 1, 0, l);
    EXPECT_NEAR(svea.peak(svea.field.peakLinear, 1, 0, l), linear, 1e-4f * linear) << "plane " << l;
    EXPECT_LT(svea.peak(svea.field.peakNonlinear, 1, 0, l), 1e-3f * linear) << "plane " << l;
  }
}

// A plane wave of a 12-cycle burst with 4-cycle ramps: slow enough that the
// low-frequency part the nonlinearity generates from the rising and falling
// envelope stays below 1.5 f0 (with the 2-cycle ramps of makePlaneWave it
// reaches into the harmonic band and adds 3 % to its peak). The amplitude
// puts the plane at zMax at a distance `sigmaAtEnd` times the shock distance
// rho c^3 / (beta omega A); returns A.
double makeNarrowbandPlaneWave(PropagationCase& c, double beta, double sigmaAtEnd, float zMax,
                               bool freeField = false) {
  const double amplitude = sigmaAtEnd * kDensity * std::pow(kSoundSpeed, 3) /
                           (static_cast<double>(zMax) * beta * 2 * M_PI * kF0);
  if (freeField) {
    makeFreeFieldPlaneWave(c, 1e-4f, zMax);
  } else {
    c.setGrid(2, 2, kNbT, 1e-4f, zMax);
    c.setAperture(2, 3e-4f, 1e-3f);
  }
  c.setBurst(static_cast<float>(kF0), static_cast<float>(kFs), 12, 4,
             static_cast<float>(amplitude));
  c.setBeta(static_cast<float>(beta));
  return amplitude;
}

// Lossless plane wave before the shock: the fundamental and second-harmonic
// band peaks are the Fubini amplitudes A 2 J1(s) / s and A 2 J2(2s) / (2s),
// s = z / shock distance, up to s = 0.5. The peaks are taken on samples,
// 32 and 16 per period: up to 0.5 % and 2 % below the crest. On the periodic
// grid and in free field.
class SveaBandPeaksOnEachGrid : public testing::TestWithParam<bool> {};

TEST_P(SveaBandPeaksOnEachGrid, FollowFubiniSolution) {
  PropagationCase c;
  const float zMax = 0.04f;
  const double amplitude = makeNarrowbandPlaneWave(c, 3.5, 0.5, zMax, GetParam());
  ASSERT_EQ(c.run(true), kSuccess);
  const std::int32_t ix = axisColumn(c);
  for (const double depth : {0.004, 0.008, 0.016, 0.024, 0.032, 0.04}) {
    const std::int32_t plane = planeAt(c, depth);
    const double s =
        0.5 * static_cast<double>(c.field.planeZ[static_cast<std::size_t>(plane)] / zMax);
    const double first = 2 * std::cyl_bessel_j(1.0, s) / s;
    const double second = 2 * std::cyl_bessel_j(2.0, 2 * s) / (2 * s);
    EXPECT_NEAR(static_cast<double>(c.peak(c.field.peakLinear, ix, 0, plane)) / amplitude, first,
                0.005 * first)
        << "sigma = " << s;
    EXPECT_NEAR(static_cast<double>(c.peak(c.field.peakNonlinear, ix, 0, plane)) / amplitude,
                second, 0.02 * second)
        << "sigma = " << s;
  }
}

INSTANTIATE_TEST_SUITE_P(Grids, SveaBandPeaksOnEachGrid, testing::Bool(), gridName);

// Before the fundamental is depleted (s <= 0.2, where Fubini's harmonic is
// 1.3 % below the quasi-linear one) the SVEA second-harmonic band peak is the
// nonlinear part of GASM.
TEST(SveaBandPeaks, HarmonicMatchesGasmBeforeDepletion) {
  PropagationCase gasm;
  PropagationCase svea;
  for (PropagationCase* c : {&gasm, &svea}) {
    makeNarrowbandPlaneWave(*c, 3.5, 0.2, 0.02f);
  }
  ASSERT_EQ(gasm.run(false), kSuccess);
  ASSERT_EQ(svea.run(true), kSuccess);
  for (const std::int32_t plane : {25, 50, 100, 200}) {
    const float expected = gasm.peak(gasm.field.peakNonlinear, 0, 0, plane);
    EXPECT_NEAR(svea.peak(svea.field.peakNonlinear, 0, 0, plane), expected, 0.03f * expected)
        << "plane " << plane;
  }
}

// A 32-element array (8 mm) focused at 20 mm, 3 MHz in water: the on-axis peak
// rises to a maximum that lies before the geometric focus (focal shift of a
// low Fresnel-number aperture) and within the focal zone, whose depth of field
// is about 7 lambda (F / D)^2 = 22 mm.
TEST(FocusedArray, OnAxisPeakIsBeforeTheGeometricFocus) {
  PropagationCase c;
  const float focus = 0.02f;
  const float aperture = 8e-3f;
  c.setGrid(64, 1, 128, 2.5e-4f, 0.03f);
  c.setAperture(32, aperture / 32, 1e-3f);
  c.setFocus(focus, 1000.0f);
  c.setBurst(3e6f, 40e6f, 2, 1, 1e5f);
  ASSERT_EQ(c.run(false), kSuccess);
  // The odd-even aperture puts the axis between columns 31 and 32.
  std::vector<float> onAxis;
  for (std::int32_t l = 0; l < c.field.nbPlanes; ++l) {
    onAxis.push_back(c.peak(c.field.peakLinear, 31, 0, l));
  }
  const auto best = std::max_element(onAxis.begin(), onAxis.end());
  const float zBest = c.field.planeZ[static_cast<std::size_t>(best - onAxis.begin())];
  const float wavelength = static_cast<float>(kSoundSpeed) / 3e6f;
  const float depthOfField = 7 * wavelength * (focus / aperture) * (focus / aperture);
  EXPECT_LT(zBest, focus);
  EXPECT_GT(zBest, focus - depthOfField / 2);
  EXPECT_GT(*best, 1.5f * onAxis[4]); // focal gain over the near field at 1 mm
}

} // namespace
} // namespace echo::test
