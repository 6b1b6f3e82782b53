/*
 * Tests the pressure field computation run through PropagationCase. run(false) uses the GASM
 * solver and run(true) uses the SVEA solver. Each test builds the small case with makeSmallCase
 * and changes settings before run. Captured output is checked for level-2 progress messages, the
 * replacement of a bad save step and refusals made before computing. Other tests cover how saved
 * planes relate to march planes and which files the impulse-response mode and one-way mode write.
 * A last test requires a field too large to store to give kOutOfMemory with the stored field
 * released.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "propagation/PropagationSetup.h"
#include "support/TempDir.h"

namespace echo::test {
namespace {

// A small attenuated plane wave, 3 march planes of 0.5 mm on a 2 x 2 x 64 grid,
// so that the peaks differ from plane to plane.
void makeSmallCase(PropagationCase& c) {
  c.setGrid(2, 2, 64, 5e-4f, 1e-3f);
  c.setAperture(2, 3e-4f, 1e-3f);
  c.setBurst(2e6f, 32e6f, 2, 1, 1e5f);
  c.setAttenuation(5.0f, 1.0f);
}

std::size_t occurrences(const std::string& text, const std::string& word) {
  std::size_t count = 0;
  // The search restarts one character after each hit, so overlapping matches are counted too.
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    ++count;
  }
  return count;
}

// compare clips the range to the text length, so a prefix longer than the text gives false.
bool startsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
  // The size check comes first because text.size() − suffix.size() would wrap around when the
  // suffix is longer.
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

struct SolverMessages {
  bool svea;
  const char* start; // everything up to the first plane's timing
  std::size_t
      nbSteps; // "Compute for z = " lines: every plane (GASM), every plane after z = 0 (SVEA)
  const char* end;
  bool usesWorkspace; // only the GASM reserves the spectral workspace
};

// Names the case in test listings (instead of its bytes).
void PrintTo(const SolverMessages& messages, std::ostream* os) {
  *os << (messages.svea ? "SVEA" : "GASM");
}

class ProgressMessages : public ::testing::TestWithParam<SolverMessages> {};

// At level 2 each step prints "Compute for z = " and closes with its timing in " ms]\n", so both
// counts must match the number of steps.
TEST_P(ProgressMessages, ArePrintedAtLevelTwoInOrder) {
  const SolverMessages expected = GetParam();
  PropagationCase c;
  makeSmallCase(c);
  c.log.setLevel(2);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(c.run(expected.svea), kSuccess);
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(startsWith(output, expected.start)) << output;
  EXPECT_EQ(occurrences(output, "Compute for z = "), expected.nbSteps);
  EXPECT_EQ(occurrences(output, " ms]\n"), expected.nbSteps);
  EXPECT_TRUE(endsWith(output, expected.end)) << output;
  EXPECT_EQ(c.workspace.isReserved(), expected.usesWorkspace);
  // The run sets pitchY equal to pitch.
  EXPECT_EQ(c.probe.pitchY, c.probe.pitch);
}

// The expected texts are literal, so any change of wording or blank lines in the solver output
// fails this test. The lambda names the instances Gasm and Svea.
INSTANTIATE_TEST_SUITE_P(
    Solvers, ProgressMessages,
    ::testing::Values(
        SolverMessages{false,
                       "\n\n\nBEGIN GASM ON THE CPU\n\nAllocate variables\n"
                       "Definition of the transmission\n"
                       "end Definition of the transmission\n"
                       "end Definition of the transmission\n"
                       "Compute P0 plan\n"
                       "\nCompute field with GASM \n(Nx, Ny, Nz/Nz2, Nt) -> (2, 2, 3/3, 64)\n"
                       "Compute for z = 0.0 mm [",
                       3, "\nEND OF GASM\n\n", true},
        SolverMessages{true,
                       "\n\n\nBEGIN SVEA ON THE CPU\n\nAllocate variables\n"
                       "\nCompute field with SVEA \n(Nx, Ny, Nz/Nz2, Nt) -> (2, 2, 3/3, 64)\n"
                       "Compute for z = 0.5 mm [",
                       2, "\nEND OF SVEA\n\n", false}),
    [](const ::testing::TestParamInfo<SolverMessages>& solver) {
      return solver.param.svea ? "Svea" : "Gasm";
    });

// A save step of 0 is replaced by the march step of 0.5 mm, and the notice is printed before the
// solver banner. The run then saves the 3 march planes.
TEST(ComputeField, SaveStepOutOfRangeIsReplacedByTheMarchStep) {
  PropagationCase c;
  makeSmallCase(c);
  c.space.saveDz = 0.0f;
  c.log.setLevel(2);
  ::testing::internal::CaptureStdout();
  ASSERT_EQ(c.run(false), kSuccess);
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(startsWith(output, "Problem of dz step (0.000000) where saving the field. Update it "
                                 "with previous dz space (0.000500)\n\n\n\nBEGIN GASM"))
      << output;
  EXPECT_EQ(c.space.saveDz, c.space.dz);
  EXPECT_EQ(c.field.nbPlanes, 3);
}

struct InvalidCase {
  const char* name;
  std::function<void(PropagationCase&)> spoil;
  ErrorCode code;
};

void PrintTo(const InvalidCase& invalid, std::ostream* os) { *os << invalid.name; }

class InvalidSettings : public ::testing::TestWithParam<InvalidCase> {};

// Each bad setting is checked with both solvers; the refusal prints the common prefix and leaves
// peakLinear unallocated.
TEST_P(InvalidSettings, AreRefusedBeforeAnyComputation) {
  for (const bool svea : {false, true}) {
    PropagationCase c;
    makeSmallCase(c);
    GetParam().spoil(c);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(c.run(svea), GetParam().code);
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(startsWith(output, "Cannot compute the pressure field: ")) << output;
    EXPECT_TRUE(c.field.peakLinear.empty());
  }
}

// A zMax of 0.1 mm, below the 0.5 mm step, leaves a single plane. Clearing linePositions gives
// kLineOutOfRange rather than kInvalidSettings. The beta map is cut to three values.
INSTANTIATE_TEST_SUITE_P(
    Settings, InvalidSettings,
    ::testing::Values(
        InvalidCase{"OneTimeSample", [](PropagationCase& c) { c.space.nbT = 1; }, kInvalidSettings},
        InvalidCase{"NoColumn", [](PropagationCase& c) { c.space.nbX = 0; }, kInvalidSettings},
        InvalidCase{"ZeroStep", [](PropagationCase& c) { c.space.dz = 0; }, kInvalidSettings},
        InvalidCase{"SinglePlane", [](PropagationCase& c) { c.space.zMax = 1e-4f; },
                    kInvalidSettings},
        InvalidCase{"ZeroPitch", [](PropagationCase& c) { c.probe.pitch = 0; }, kInvalidSettings},
        InvalidCase{"NoSoundSpeed", [](PropagationCase& c) { c.probe.soundSpeed = 0; },
                    kInvalidSettings},
        InvalidCase{"LineOutsideProbe", [](PropagationCase& c) { c.probe.linePositions.clear(); },
                    kLineOutOfRange},
        InvalidCase{"ShortBetaMap", [](PropagationCase& c) { c.beta.betaMap.resize(3); },
                    kInvalidSettings}),
    [](const ::testing::TestParamInfo<InvalidCase>& invalid) { return invalid.param.name; });

// Peaks of saved plane l of a run, column (0, 0).
std::vector<float> savedPeaks(bool svea, float saveDz, float zMax) {
  // Each call builds its own case, so the two runs of a test share no state.
  PropagationCase c;
  makeSmallCase(c);
  c.space.zMax = zMax;
  c.space.saveDz = saveDz;
  EXPECT_EQ(c.run(svea), kSuccess);
  std::vector<float> peaks;
  for (std::int32_t l = 0; l < c.field.nbPlanes; ++l) {
    // Reads the peak of the first column of saved plane l.
    peaks.push_back(c.peak(c.field.peakLinear, 0, 0, l));
  }
  return peaks;
}

TEST(SavedPlanes, GasmSavesEverySecondPlaneWithTwiceTheMarchStep) {
  // A 4 mm depth at 0.5 mm steps gives 9 planes; saving every 1 mm gives 5, and saved plane l must
  // equal march plane 2l exactly.
  const std::vector<float> every = savedPeaks(false, 5e-4f, 4e-3f);
  const std::vector<float> second = savedPeaks(false, 1e-3f, 4e-3f);
  ASSERT_EQ(every.size(), 9u);
  ASSERT_EQ(second.size(), 5u);
  for (std::size_t l = 0; l < 5; ++l) {
    EXPECT_EQ(second[l], every[2 * l]) << l;
  }
  EXPECT_LT(every[8], every[0]); // the planes differ: attenuation
}

TEST(SavedPlanes, SveaFillsOnlyThePlanesThatMeetAMarchPlane) {
  // March planes every 0.5 mm, saved planes every 0.75 mm: they meet on even l.
  const std::vector<float> every = savedPeaks(true, 5e-4f, 6e-3f);
  // 6 mm / 0.5 mm + 1 = 13 march planes, and 6 mm / 0.75 mm + 1 = 9 saved planes. Saved plane l at
  // 0.75·l mm matches march plane 1.5·l only for even l, and odd l stay 0.
  const std::vector<float> saved = savedPeaks(true, 7.5e-4f, 6e-3f);
  ASSERT_EQ(every.size(), 13u);
  ASSERT_EQ(saved.size(), 9u);
  for (std::size_t l = 0; l < 9; ++l) {
    EXPECT_EQ(saved[l], l % 2 == 0 ? every[3 * l / 2] : 0.0f) << l;
  }
}

// Spatial-impulse-response mode: the peaks are resampled onto the Space grid;
// with saveAllField the field file and the sampled map file are written.
class FieldOutput : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    makeSmallCase(c);
    // Turning off DAS reconstruction selects the impulse-response mode, where the peaks are
    // resampled onto the Space z axis set below.
    c.options.reconstructionDas = false;
    c.space.nbZ = 4;
    // Four unevenly spaced depths, so the saved planes are taken from this axis rather than from
    // the march step.
    c.space.zAxis = {0.0f, 2e-4f, 6e-4f, 1e-3f};
    c.space.xAxis = {-1.5e-4f, 1.5e-4f};
    c.field.filePath = dir.file("field_000.bin");
    c.beta.betaPlaneFile = dir.file("beta_000.bin");
  }

  PropagationCase c;
  testing::TempDir dir;
};

TEST_P(FieldOutput, FilesOnlyWhenTheWholeFieldIsSaved) {
  c.options.saveAllField = GetParam();
  ASSERT_EQ(c.run(false), kSuccess);
  EXPECT_EQ(c.field.nbPlanes, 4);
  EXPECT_EQ(c.field.planeZ, c.space.zAxis);
  // The full 3-D+t field is not kept in memory after the run, whether or not it was written.
  EXPECT_TRUE(c.field.fullField.empty());
  EXPECT_EQ(std::filesystem::exists(c.field.filePath), GetParam());
  EXPECT_EQ(std::filesystem::exists(c.beta.betaPlaneFile), GetParam());
}

INSTANTIATE_TEST_SUITE_P(SaveAllField, FieldOutput, ::testing::Bool());

TEST_F(FieldOutput, OneWayFieldWritesThePlanesAsComputed) {
  // The SVEA one-way run writes its 3 march planes to the field file but no sampled map file.
  c.options.doOneWayField = true;
  ASSERT_EQ(c.run(true), kSuccess);
  EXPECT_EQ(c.field.nbPlanes, 3);
  EXPECT_TRUE(std::filesystem::exists(c.field.filePath));
  EXPECT_FALSE(std::filesystem::exists(c.beta.betaPlaneFile));
}

TEST_F(FieldOutput, FailedWritesAreReported) {
  c.options.saveAllField = true;
  // The sampled map cannot be written, the field file can: the failure is kept.
  c.beta.betaPlaneFile = dir.file("missing/beta_000.bin");
  EXPECT_EQ(c.run(false), kOpenFileError);
  EXPECT_TRUE(std::filesystem::exists(c.field.filePath));
  // The field file cannot be written.
  c.field.filePath = dir.file("missing/field_000.bin");
  // The map path is still unwritable here, so when both writes fail, kFieldFileWriteError is the
  // code returned.
  EXPECT_EQ(c.run(false), kFieldFileWriteError);
}

// The stored 3-D+t field is far larger than any memory (over 2^47 bytes): the
// solver reports it and frees what it holds. Sanitizer allocators abort on
// such requests instead of failing them, so this runs in plain builds only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
// Clang reports the sanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__, which
// is checked first.
constexpr bool kAddressSanitizer = __has_feature(address_sanitizer);
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(ComputeField, FullFieldTooLargeForMemoryGives100) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "allocation failure cannot be observed under AddressSanitizer";
  }
  PropagationCase c;
  makeSmallCase(c);
  // A 1 × 1 grid of 2^22 time samples; with saveDz 2e-6 and a 20 m depth, the stored field needs
  // 10^7 · 2^22 ≈ 4.2·10^13 samples.
  c.setGrid(1, 1, 1 << 22, 10.0f, 20.0f);
  c.space.saveDz = 2e-6f; // 10^7 saved planes of 2^22 samples
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(c.run(false), kOutOfMemory);
  const std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "\nNot enough contiguous memory to store full 3D+t field\n");
  EXPECT_TRUE(c.field.fullField.empty());
  // The peak planes stay allocated, empty.
  EXPECT_GT(c.field.nbPlanes, 9999999);
  // On a 1 × 1 grid peakLinear holds one value per saved plane, so its size equals nbPlanes.
  EXPECT_EQ(c.field.peakLinear.size(), static_cast<std::size_t>(c.field.nbPlanes));
}

} // namespace
} // namespace echo::test
