#include "io/PlaneWaveCompound.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace echo {

PlaneWaveCompound::PlaneWaveCompound(std::vector<float> firstDepths, std::int32_t nbColumns,
                                     std::int32_t nbSamples, float rangeStep)
    : firstDepths_(std::move(firstDepths)), nbColumns_(std::max(nbColumns, 0)),
      nbSamples_(std::max(nbSamples, 0)), rangeStep_(rangeStep) {
  if (firstDepths_.empty() || !(rangeStep_ > 0.0f)) {
    return;
  }
  const auto [shallowest, deepest] = std::minmax_element(firstDepths_.begin(), firstDepths_.end());
  firstDepth_ = *shallowest;
  const double spread =
      std::ceil(static_cast<double>(*deepest - *shallowest) / static_cast<double>(rangeStep_));
  nbCompoundSamples_ = nbSamples_ + static_cast<std::int32_t>(spread);
  image_.assign(static_cast<std::size_t>(nbColumns_) * static_cast<std::size_t>(nbCompoundSamples_),
                0.0f);
}

void PlaneWaveCompound::add(std::int32_t direction, const float* columns) {
  if (direction < 0 || static_cast<std::size_t>(direction) >= firstDepths_.size() ||
      image_.empty()) {
    return;
  }
  // Compound sample k lies at sample k - shift of this direction; the shift is
  // the same for every sample, so are its whole part and the weights.
  const double shift =
      static_cast<double>(firstDepths_[static_cast<std::size_t>(direction)] - firstDepth_) /
      static_cast<double>(rangeStep_);
  const auto whole = static_cast<std::int32_t>(std::floor(shift));
  const auto fraction = static_cast<float>(shift - whole);
  for (std::int32_t column = 0; column < nbColumns_; ++column) {
    const float* source = columns + static_cast<std::size_t>(column) * nbSamples_;
    float* target = image_.data() + static_cast<std::size_t>(column) * nbCompoundSamples_;
    // Sample k - whole - fraction: (1 - fraction) of sample k - whole, fraction of the one before.
    for (std::int32_t k = whole; k < whole + nbSamples_ && k < nbCompoundSamples_; ++k) {
      const std::int32_t s = k - whole;
      const float before = s > 0 ? source[s - 1] : 0.0f;
      target[k] += (1.0f - fraction) * source[s] + fraction * before;
    }
  }
}

} // namespace echo
