#include "propagation/SpectralWorkspace.h"

#include <cstddef>

namespace echo {

ErrorCode SpectralWorkspace::reserve(std::int32_t nbX, std::int32_t nbY, std::int32_t nbT) {
  // Only the non-negative temporal frequencies of the real-to-complex transform are kept.
  const std::size_t nbSpectral = static_cast<std::size_t>(nbX) * static_cast<std::size_t>(nbY) *
                                 static_cast<std::size_t>(nbT / 2 + 1);
  // The grid does not change within a run, so the arrays are normally kept as
  // they are; a larger grid gets larger arrays rather than an overrun.
  if (sourceSpectrum_ && sourceSpectrum_.size() >= nbSpectral) {
    return kSuccess;
  }
  if (!sourceSpectrum_.allocate(nbSpectral) || !workSpectrum_.allocate(nbSpectral)) {
    release();
    return kOutOfMemory;
  }
  return kSuccess;
}

void SpectralWorkspace::release() {
  sourceSpectrum_.reset();
  workSpectrum_.reset();
}

} // namespace echo
