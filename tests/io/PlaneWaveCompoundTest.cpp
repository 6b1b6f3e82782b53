#include <gtest/gtest.h>

#include <vector>

#include "io/PlaneWaveCompound.h"

namespace echo {
namespace {

// Two steered directions whose columns start 0.25 mm apart on a 0.1 mm depth
// grid: the second is read 2.5 samples later. A depth ramp (value = depth in
// units of 0.1 mm from 10 mm) is linear, so the interpolated sum is exact:
// both directions add the same depth, 2 (k) at compound sample k.
TEST(PlaneWaveCompoundTest, DirectionsAddAtTheSameDepth) {
  const int samples = 20;
  PlaneWaveCompound compound({10e-3f, 10.25e-3f}, 2, samples, 0.1e-3f);
  EXPECT_FLOAT_EQ(compound.firstDepth(), 10e-3f);
  EXPECT_EQ(compound.nbCompoundSamples(), samples + 3);

  std::vector<float> first(2 * samples);
  std::vector<float> second(2 * samples);
  for (int column = 0; column < 2; ++column) {
    for (int k = 0; k < samples; ++k) {
      first[column * samples + k] = static_cast<float>(k);
      second[column * samples + k] = static_cast<float>(k) + 2.5f;
    }
  }
  compound.add(0, first.data());
  compound.add(1, second.data());
  const std::vector<float>& image = compound.image();
  ASSERT_EQ(image.size(), 2u * (samples + 3));
  for (int column = 0; column < 2; ++column) {
    for (int k = 3; k < samples; ++k) {
      EXPECT_NEAR(image[column * (samples + 3) + k], 2.0f * static_cast<float>(k), 1e-3f)
          << column << " " << k;
    }
    // Past the first direction's last sample only the second contributes.
    EXPECT_NEAR(image[column * (samples + 3) + samples + 1], samples + 1.0f, 1e-3f);
  }
}

} // namespace
} // namespace echo
