/*
 * Checks how apodization weights are built into a Probe, either from a window name or from a
 * counted binary file. Each window case runs apodizationByName twice on a fresh aperture, once for
 * transmit and once for receive. It then compares the filled vector with expected weights and
 * checks that the other side's vector stays empty and that nothing is printed. The file test first
 * fills both sides with Hanning weights. It then requires loadApodizationFile to replace the
 * receive weights from a complete file and to leave the transmit weights as they were after each
 * failing file.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProbeTestFiles.h"
#include "config/ErrorCode.h"
#include "config/Probe.h"
#include "probe/Apodization.h"

namespace echo {
namespace {

// Total and active element counts are set to the same n, so every expected weight vector below has
// exactly n entries.
Probe makeAperture(std::int32_t nbElements) {
  Probe probe;
  probe.nbActiveElements = nbElements;
  probe.nbElements = nbElements;
  return probe;
}

// ASSERT_EQ on the sizes returns from this helper before a shorter vector could be indexed. The
// 2e-7 tolerance absorbs float rounding of values such as 0.54 or sin(π/4).
void expectWeights(const std::vector<float>& actual, const std::vector<float>& expected) {
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(actual[i], expected[i], 2e-7) << "element " << i;
  }
}

struct WindowCase {
  std::string name;
  std::int32_t nbElements;
  std::vector<float> weights;
};

TEST(ApodizationByName, WindowsAcrossTheAperture) {
  const float s = 0.70710678f; // sin(π/4)
  // The five-element values follow 0.5(1 − cos(2πi/(n−1))) for Hanning, giving 0.5 at i = 1, and
  // 0.54 − 0.46·cos(2πi/(n−1)) for Hamming, giving 0.08 at the edges. For two elements Hamming
  // stays uniform while Hanning gives zeros.
  const WindowCase cases[] = {
      {"Hanning", 5, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f}},
      {"Hamming", 5, {0.08f, 0.54f, 1.0f, 0.54f, 0.08f}},
      {"Cosine", 5, {0.0f, s, 1.0f, s, 0.0f}},
      {"Sine", 5, {0.0f, s, 1.0f, s, 0.0f}},
      {"hanning", 3, {1.0f, 1.0f, 1.0f}}, // names are case-sensitive
      {"Rectangular", 3, {1.0f, 1.0f, 1.0f}},
      // Apertures too small for a window are uniform.
      {"Hanning", 1, {1.0f}},
      {"Cosine", 1, {1.0f}},
      {"Hamming", 2, {1.0f, 1.0f}},
      {"Hanning", 2, {0.0f, 0.0f}},
      {"Hanning", 0, {}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.nbElements));
    for (const bool receive : {false, true}) {
      Probe probe = makeAperture(c.nbElements);
      // Output is captured so that unknown names such as "hanning" are shown to fall back to
      // uniform weights silently.
      testing::internal::CaptureStdout();
      EXPECT_EQ(apodizationByName(probe, receive, c.name, false), kSuccess);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
      expectWeights(receive ? probe.apodizationRx : probe.apodizationTx, c.weights);
      EXPECT_TRUE((receive ? probe.apodizationTx : probe.apodizationRx).empty());
    }
  }
}

// The last argument decides nbRfChannels on each call: true keeps one channel per element (8), and
// a later call with false sets it back to 1.
TEST(ApodizationByName, PerElementDataKeepOneChannelPerElement) {
  Probe probe = makeAperture(8);
  ASSERT_EQ(apodizationByName(probe, false, "Hanning", true), kSuccess);
  EXPECT_EQ(probe.nbRfChannels, 8);
  ASSERT_EQ(apodizationByName(probe, true, "Hanning", false), kSuccess);
  EXPECT_EQ(probe.nbRfChannels, 1);
}

TEST(ApodizationFile, ReplacesTheWeightsOnlyWhenTheFileIsComplete) {
  test::TempDir dir;
  const std::string good = dir.file("good.bin");
  const std::string wrongCount = dir.file("wrong_count.bin");
  const std::string truncated = dir.file("truncated.bin");
  const std::string empty = dir.file("empty.bin");
  // good announces 4 floats and holds 4; wrongCount announces 3 for a 4-element aperture;
  // truncated announces 4 but holds 3; empty holds no bytes at all, not even the count.
  test::writeCountedFloats(good, 4, {0.1f, 0.2f, 0.3f, 0.4f});
  test::writeCountedFloats(wrongCount, 3, {0.1f, 0.2f, 0.3f});
  test::writeCountedFloats(truncated, 4, {0.1f, 0.2f, 0.3f});
  std::fclose(std::fopen(empty.c_str(), "wb"));

  Probe probe = makeAperture(4);
  probe.nbRfChannels = 4;
  ASSERT_EQ(apodizationByName(probe, false, "Hanning", false), kSuccess);
  ASSERT_EQ(apodizationByName(probe, true, "Hanning", false), kSuccess);
  const std::vector<float> previous = probe.apodizationTx;
  // Reset after the Hanning calls, which set it to 1, so that the check after the file load shows
  // the load leaves the channel count alone.
  probe.nbRfChannels = 4;

  ASSERT_EQ(loadApodizationFile(probe, true, good), kSuccess);
  EXPECT_EQ(probe.apodizationRx, (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(probe.apodizationTx, previous);
  EXPECT_EQ(probe.nbRfChannels, 4);

  struct Failure {
    std::string path;
    ErrorCode code;
    std::string message;
  };
  // A count mismatch and a missing file print nothing; a short file and an empty file both print
  // the truncation message under kOpenFileError.
  const Failure failures[] = {
      {wrongCount, kApodizationCountMismatch, ""},
      {dir.file("missing.bin"), kOpenFileError, ""},
      {truncated, kOpenFileError, "The apodization file " + truncated + " is truncated\n"},
      {empty, kOpenFileError, "The apodization file " + empty + " is truncated\n"},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.path);
    testing::internal::CaptureStdout();
    // Loaded into the transmit side, which must still equal the Hanning weights afterwards, so the
    // weights change only after a complete read.
    EXPECT_EQ(loadApodizationFile(probe, false, f.path), f.code);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), f.message);
    EXPECT_EQ(probe.apodizationTx, previous);
  }
}

} // namespace
} // namespace echo
