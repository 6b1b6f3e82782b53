#pragma once

#include <span>
#include <string>

#include "config/ErrorCode.h"
#include "io/NlrfFile.h"

namespace echo {

struct SimulationOptions;

// Number of pixels of a picture row: each RF line is decimated to this depth.
inline constexpr int kPicturePixelsPerLine = 256;

// Writes the 8-bit B-mode picture of an image as a MetaImage pair,
// "<destination><imageName>_merge.mhd" and "..._merge.raw": quarter-period
// envelope, axial decimation to 256 pixels, 40 dB log compression. The header
// names the raw file relative to itself (file name alone). The image
// holds trunc(word 8) lines of trunc(word 9) samples, line after line. A line
// shorter than 256 samples, or a header without positive frequencies, is
// refused with a message (411); a picture file that cannot be created is
// reported and skipped (404).
ErrorCode writeMergedMetaImage(std::span<const float> image, const NlrfHeader& header,
                               const std::string& destination, const SimulationOptions& options);

} // namespace echo
