#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/ErrorCode.h"

namespace echo {

// One tEXt chunk: a keyword of 1-79 Latin-1 characters and its text.
struct PngText {
  std::string keyword;
  std::string text;
};

// Writes an 8-bit grey-level PNG of width x height pixels, row after row from
// the top, with its physical pixel size (square pixels of `pixelSize` metres,
// pHYs chunk) and text chunks. The picture is written under a temporary name
// and renamed when complete, so that a failed write never leaves a file that
// looks whole. Returns 0, or 404 after a message naming the file and the reason.
ErrorCode writeGreyPng(const std::string& fileName, const std::vector<std::uint8_t>& pixels,
                       std::int32_t width, std::int32_t height, double pixelSize,
                       const std::vector<PngText>& texts);

} // namespace echo
