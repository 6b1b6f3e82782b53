#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"
#include "psf/PointSpreadFunction.h"
#include "psf/PsfGridSettings.h"

namespace echo {

struct Probe;
struct Space;
struct Scatterers;
class MessageLog;

// Extracts n depth-dependent PSFs from an RF image (.nlrf, one channel per
// line) of n unit reflectors laid on the probe axis at the centres of n equal
// depth cells of the space. Around each reflector the image is cut to three
// times its -15 dB beam width and resampled onto the 0.1 mm lateral grid; the
// n PSFs are then placed on the grid of the widest one. `psfs` is resized to
// n and overwritten; `scatterers` is re-laid as that axial line and left so.
// Returns 0, 400 when the image cannot be read, or 410 when the image does
// not suit the extraction (several channels, line counts that disagree, a
// window that leaves the image, no echo at a reflector).
ErrorCode extractPsfs(const PsfGridSettings& settings, const std::string& nlrfFile, std::int32_t n,
                      std::vector<PointSpreadFunction>& psfs, const Probe& probe,
                      const Space& space, Scatterers& scatterers, const MessageLog& log);

} // namespace echo
