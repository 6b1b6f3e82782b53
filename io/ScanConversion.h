#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "io/ImageGeometry.h"

namespace echo {

// Longest side of a scan-converted picture, in pixels.
inline constexpr std::int32_t kMaxPictureSide = 1000;

// The rectangle of the medium that a picture shows, in square pixels.
struct PictureFrame {
  double left = 0;      // m, x of the left edge of the first pixel column
  double top = 0;       // m, z of the top edge of the first pixel row
  double pixelSize = 0; // m, side of a pixel
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The smallest rectangle that holds every sample of the traces, widened by
// half a trace spacing beyond the outer traces. Pixels are one range step
// (c / 2 fs) or larger, so that the longer side stays within kMaxPictureSide.
PictureFrame framePicture(const ImageGeometry& geometry, std::int32_t nbSamples);

// Scan conversion. `values` holds nbSamples values per trace, trace after
// trace. Each pixel centre takes, from the two traces on either side of it,
// the value at its own range along each trace (linear between samples),
// weighted by its lateral position between them; beyond the outer traces a
// pixel within half a trace spacing takes the outer trace. Pixels outside the
// scanned area are 0. `pixels` receives width x height values, row after row.
void scanConvert(const ImageGeometry& geometry, std::span<const float> values,
                 std::int32_t nbSamples, const PictureFrame& frame, std::vector<float>& pixels);

} // namespace echo
