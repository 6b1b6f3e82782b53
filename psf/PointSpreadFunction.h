#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

// One depth-dependent point spread function: an RF patch of `height` depth
// rows by `width` lateral columns, row-major (value (row, col) at
// col + row * width). The same record holds a zone map or a zone image of the
// PSF synthesis.
struct PointSpreadFunction {
  float sx = 0;                       // m, lateral width of the beam at -6 dB
  float sxCopy = 0;                   // m, the same width
  float maxSx = 0;                    // m, the largest sx of the set
  float maxSxCopy = 0;                // m, the same value
  std::int32_t previousZoneStart = 0; // samples, first depth of the zone with its upper blend
  std::int32_t zoneStart = 0;         // samples, first depth of the zone's own plateau
  std::int32_t zoneEnd = 0;           // samples, last depth of the plateau
  std::int32_t nextZoneEnd = 0;       // samples, end of the lower blend
  std::int32_t ownWidth = 0;          // columns of the PSF as extracted
  std::int32_t ownHeight = 0;         // rows of the PSF as extracted
  std::vector<float> data;            // height x width values
  std::vector<float> xAxis;           // m, lateral position of each column
  std::vector<float> zAxis;           // depth of each row as an RF sample index
  std::int32_t width = 0;             // columns of data
  std::int32_t height = 0;            // rows of data
};

// Sizes the record to width x height zeroed values with its two axes
// (negative sizes give empty arrays).
void allocatePsf(PointSpreadFunction& psf, std::int32_t width, std::int32_t height);

// Writes a 2-D array file: int32 width, int32 height, then height rows of
// width float32. Prints the name; 404 when the file cannot be written or the
// values do not fill width x height.
ErrorCode saveArray2d(const std::string& fileName, const std::vector<float>& values,
                      std::int32_t width, std::int32_t height);

} // namespace echo
