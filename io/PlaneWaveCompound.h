#pragma once

#include <cstdint>
#include <vector>

namespace echo {

// Coherent compound of a plane-wave acquisition. Each steered direction gives
// one beamformed column per element position, sample k of direction i at the
// depth firstDepths[i] + k * rangeStep. The compound sums every direction's
// columns on one depth grid that starts at the smallest first depth and is
// long enough for the deepest column, interpolating linearly in depth.
class PlaneWaveCompound {
public:
  PlaneWaveCompound(std::vector<float> firstDepths, std::int32_t nbColumns, std::int32_t nbSamples,
                    float rangeStep);

  // Adds direction i: nbColumns columns of nbSamples samples, column after column.
  void add(std::int32_t direction, const float* columns);

  const std::vector<float>& image() const { return image_; } // columns of nbCompoundSamples()
  std::int32_t nbCompoundSamples() const { return nbCompoundSamples_; }
  float firstDepth() const { return firstDepth_; } // m, depth of compound sample 0

private:
  std::vector<float> firstDepths_;
  std::int32_t nbColumns_;
  std::int32_t nbSamples_;
  float rangeStep_;
  float firstDepth_ = 0;
  std::int32_t nbCompoundSamples_ = 0;
  std::vector<float> image_;
};

} // namespace echo
