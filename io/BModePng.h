#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "config/ErrorCode.h"
#include "io/ImageGeometry.h"

namespace echo {

// Grey levels of the PNG B-mode picture.
struct PngPictureOptions {
  float dynamicRangeDb = 40.0f; // dB below the brightest pixel that still show above black
  float tgcDbPerCm = 0.0f;      // time-gain compensation: gain rising by this much per cm of range
};

// Writes the B-mode picture of RF traces as an 8-bit PNG with depth downwards
// and square pixels: the quarter-period envelope of each trace, averaged over
// a pixel's depth, raised by the time-gain compensation, scan-converted to
// where the geometry puts the traces, and log-compressed so that the
// brightest pixel is 255 and pixels dynamicRangeDb or more below it are 0.
// Text chunks give the scan, the width and depth shown in mm and the grey
// scale. `traces` holds geometry.traces.size() traces of nbSamples samples.
// Prints "saving png file in <name>"; returns 0, 411 when the traces or the
// options cannot make a picture (with a message), or the writer's 404.
ErrorCode writeBModePng(const std::string& fileName, std::span<const float> traces,
                        std::int32_t nbSamples, const ImageGeometry& geometry,
                        float centreFrequency, float samplingFrequency,
                        const PngPictureOptions& options);

} // namespace echo
