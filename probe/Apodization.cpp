#include "probe/Apodization.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "config/Probe.h"
#include "probe/BinaryFileReader.h"
#include "probe/FloatConstants.h"
#include "probe/WindowFunctions.h"

namespace echo {

namespace {

// sin(π·i/(n − 1)): a half sine across the aperture, 0 at both outer elements.
float halfSineWindow(std::int32_t i, std::int32_t n) {
  return static_cast<float>(
      std::sin(static_cast<double>(kPiFloat * static_cast<float>(i) / static_cast<float>(n - 1))));
}

// Weight of element i of an aperture of n active elements for the named window;
// apertures too small for the window's formula are uniform.
float elementWeight(const std::string &name, std::int32_t i, std::int32_t n) {
  if (name == "Hanning") {
    return n < 2 ? 1.0f : hanningWindow(i, n);
  }
  if (name == "Hamming") {
    return n <= 2 ? 1.0f : hammingWindow(i, n);
  }
  if (name == "Cosine" || name == "Sine") {
    return n < 2 ? 1.0f : halfSineWindow(i, n);
  }
  return 1.0f;
}

std::vector<float> &weightsOf(Probe &probe, bool receive) {
  return receive ? probe.apodizationRx : probe.apodizationTx;
}

} // namespace

ErrorCode apodizationByName(Probe &probe, bool receive, const std::string &name,
                            bool keepPerElement) {
  probe.nbRfChannels = 1;
  const std::int32_t nbElements = std::max(probe.nbElements, 0);
  std::vector<float> weights(static_cast<std::size_t>(nbElements));
  for (std::int32_t i = 0; i < nbElements; ++i) {
    weights[static_cast<std::size_t>(i)] = elementWeight(name, i, probe.nbActiveElements);
  }
  if (keepPerElement) {
    probe.nbRfChannels = probe.nbElements;
  }
  weightsOf(probe, receive) = std::move(weights);
  return kSuccess;
}

ErrorCode loadApodizationFile(Probe &probe, bool receive, const std::string &path) {
  BinaryFileReader reader;
  if (!reader.open(path)) {
    return kOpenFileError;
  }
  std::int32_t count = 0;
  if (!reader.readInt32(count)) {
    std::printf("The apodization file %s is truncated\n", path.c_str());
    return kOpenFileError;
  }
  if (count != probe.nbElements) {
    return kApodizationCountMismatch;
  }
  const auto nbWeights = static_cast<std::size_t>(std::max(count, 0));
  std::vector<float> weights;
  if (reader.remainingBytes() < nbWeights * sizeof(float) ||
      !reader.readFloats(nbWeights, weights)) {
    std::printf("The apodization file %s is truncated\n", path.c_str());
    return kOpenFileError;
  }
  weightsOf(probe, receive) = std::move(weights);
  return kSuccess;
}

} // namespace echo
