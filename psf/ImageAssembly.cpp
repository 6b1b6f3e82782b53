#include "psf/ImageAssembly.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "config/Probe.h"
#include "config/SimulationOptions.h"
#include "config/Space.h"
#include "config/Text.h"
#include "io/NlrfFile.h"

namespace echo {
namespace {

// Adds the depth rows of one zone image that fall inside the zone's span to
// the image lines; rows and columns the zone image does not hold add nothing.
void addZone(const PointSpreadFunction& zoneImage, const PointSpreadFunction& psf,
             std::int32_t nbLines, std::int32_t lineLength, std::vector<float>& image) {
  const std::int32_t stride = zoneImage.height; // lateral positions per depth row
  const std::int32_t rows = zoneImage.width;
  if (stride <= 0 || rows <= 0 ||
      zoneImage.data.size() < static_cast<std::size_t>(stride) * static_cast<std::size_t>(rows)) {
    return;
  }
  const std::int32_t firstSample = std::max(0, zoneImage.previousZoneStart);
  const std::int32_t endSample =
      std::min({lineLength, zoneImage.nextZoneEnd, zoneImage.previousZoneStart + rows});
  const std::int32_t columnOffset = psf.ownWidth / 2;
  const std::int32_t lines = std::min(nbLines, stride - columnOffset);
  for (std::int32_t j = 0; j < lines; ++j) {
    float* line = &image[static_cast<std::size_t>(j) * static_cast<std::size_t>(lineLength)];
    const std::size_t column = static_cast<std::size_t>(j + columnOffset);
    for (std::int32_t k = firstSample; k < endSample; ++k) {
      const auto row = static_cast<std::size_t>(k - zoneImage.previousZoneStart);
      line[k] += zoneImage.data[column + row * static_cast<std::size_t>(stride)];
    }
  }
}

} // namespace

ErrorCode assembleImage(const std::vector<PointSpreadFunction>& zoneImages,
                        const PsfGridSettings& settings,
                        const std::vector<PointSpreadFunction>& psfs, Probe& probe, Space& space,
                        SimulationOptions& options) {
  const std::int32_t psfHeight = psfs.empty() ? 0 : std::max(psfs[0].height, 0);
  const std::int32_t nbDepthSamples = std::max(settings.nbDepthSamples, 0);
  const std::int32_t nbLines = std::max(settings.nbLateralSamples, 0);
  // Room below the depth range for the tail of the deepest PSFs.
  const std::int32_t lineLength = nbDepthSamples + 1 + psfHeight;
  std::vector<float> image(static_cast<std::size_t>(nbLines) * static_cast<std::size_t>(lineLength),
                           0.0f);
  for (std::size_t i = 0; i < std::min(zoneImages.size(), psfs.size()); ++i) {
    addZone(zoneImages[i], psfs[i], nbLines, lineLength, image);
  }

  assignText(options.nlrfOutputPath, "nlrf_file/" + options.imageName + ".nlrf");
  space.nbSamples = nbDepthSamples;
  probe.nbRfChannels = 1;
  probe.nbLines = nbLines;
  probe.pitch = settings.width / static_cast<float>(nbLines - 1);

  // Each line starts half a PSF height down, where a reflector at depth
  // sample 0 has its PSF centre. The image appears under its name only once
  // every line is in it.
  const std::int32_t start = std::clamp(psfs.empty() ? 0 : psfs[0].ownHeight / 2, 0, psfHeight + 1);
  NlrfImageWriter writer;
  ErrorCode written = writer.begin(options.nlrfOutputPath, makeNlrfHeader(probe, space));
  for (std::int32_t j = 0; j < nbLines && written == kSuccess; ++j) {
    const float* line = &image[static_cast<std::size_t>(j) * static_cast<std::size_t>(lineLength) +
                               static_cast<std::size_t>(start)];
    written = writer.writeLine(line, static_cast<std::size_t>(nbDepthSamples));
  }
  return written == kSuccess ? writer.finish() : written;
}

} // namespace echo
