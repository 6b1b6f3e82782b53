/*
 * Fills a probe's transmit or receive weights, one per element, either from a named window or from
 * a binary weight file. weightsOf picks apodizationTx or apodizationRx by the receive flag. Both
 * paths build the new vector first and replace the probe's weights only after it is complete.
 * apodizationByName also sets nbRfChannels.
 */
#include "probe/Apodization.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "config/Probe.h"
#include "io/BinaryFileReader.h"
#include "probe/FloatConstants.h"
#include "probe/WindowFunctions.h"

namespace echo {

namespace {

// sin(π·i/(n − 1)): a half sine across the aperture, 0 at both outer elements.
float halfSineWindow(std::int32_t i, std::int32_t n) {
  // For n = 5 and i = 2 this gives sin(π·2/4) = 1, the peak at the middle element; n must be at
  // least 2 so that n − 1 is not zero.
  return static_cast<float>(
      std::sin(static_cast<double>(kPiFloat * static_cast<float>(i) / static_cast<float>(n - 1))));
}

float uniformWindow(std::int32_t, std::int32_t) { return 1.0f; }

using ElementWindow = float (*)(std::int32_t i, std::int32_t n);

// The window of the name for an aperture of n active elements; apertures too
// small for the window's formula are uniform.
ElementWindow elementWindow(const std::string& name, std::int32_t n) {
  // A one-element aperture would divide by n − 1 = 0 in these formulas, so the guards let it fall
  // through to the uniform window.
  if (name == "Hanning" && n >= 2) {
    return hanningWindow;
  }
  if (name == "Hamming" && n > 2) {
    return hammingWindow;
  }
  if ((name == "Cosine" || name == "Sine") && n >= 2) {
    return halfSineWindow;
  }
  return uniformWindow;
}

std::vector<float>& weightsOf(Probe& probe, bool receive) {
  return receive ? probe.apodizationRx : probe.apodizationTx;
}

ErrorCode reportTruncated(const std::string& path) {
  std::printf("The apodization file %s is truncated\n", path.c_str());
  return kOpenFileError;
}

} // namespace

ErrorCode apodizationByName(Probe& probe, bool receive, const std::string& name,
                            bool keepPerElement) {
  // The channel count is 1 unless keepPerElement raises it to the element count below.
  probe.nbRfChannels = 1;
  const std::int32_t nbElements = std::max(probe.nbElements, 0);
  const ElementWindow window = elementWindow(name, probe.nbActiveElements);
  std::vector<float> weights(static_cast<std::size_t>(nbElements));
  for (std::int32_t i = 0; i < nbElements; ++i) {
    // The index runs over every element, while the window's width is the number of active
    // elements.
    weights[static_cast<std::size_t>(i)] = window(i, probe.nbActiveElements);
  }
  if (keepPerElement) {
    probe.nbRfChannels = probe.nbElements;
  }
  weightsOf(probe, receive) = std::move(weights);
  return kSuccess;
}

ErrorCode loadApodizationFile(Probe& probe, bool receive, const std::string& path) {
  BinaryFileReader reader(path);
  if (!reader.isOpen()) {
    // The callers say which apodization could not be opened.
    return kOpenFileError;
  }
  std::int32_t count = 0;
  if (!reader.readInt32(count)) {
    return reportTruncated(path);
  }
  // The count is compared before any weight is read, so a file for another probe leaves the
  // current weights unchanged.
  if (count != probe.nbElements) {
    return kApodizationCountMismatch;
  }
  std::vector<float> weights;
  if (!reader.readFloats(static_cast<std::size_t>(std::max(count, 0)), weights)) {
    return reportTruncated(path);
  }
  // Reached only after a full read, so a truncated file keeps the previous weights.
  weightsOf(probe, receive) = std::move(weights);
  return kSuccess;
}

} // namespace echo
