/*
 * Reads a PNG back with libpng into a plain struct so that tests can check its size, grey pixels,
 * physical resolution and text chunks. readPng fills every field; valid is true only when the file
 * opened, libpng raised no error and the picture is 8-bit grey, and the pixel helpers assume a
 * valid picture.
 */
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <png.h>

namespace echo::testing {

// An 8-bit grey PNG as libpng reads it back.
struct PngPicture {
  bool valid = false;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t pixelsPerMetreX = 0; // pHYs, 0 when absent
  std::uint32_t pixelsPerMetreY = 0;
  std::vector<std::uint8_t> pixels; // row after row from the top
  std::map<std::string, std::string> texts;

  std::uint8_t at(std::uint32_t column, std::uint32_t row) const {
    return pixels[static_cast<std::size_t>(row) * width + column];
  }

  // Column and row of the first brightest pixel, in reading order.
  std::pair<std::uint32_t, std::uint32_t> brightest() const {
    // The strict comparison keeps the first of equal maxima; the flat index splits into column =
    // index % width and row = index / width, so index 10 at width 4 is column 2, row 2.
    std::size_t best = 0;
    for (std::size_t i = 1; i < pixels.size(); ++i) {
      best = pixels[i] > pixels[best] ? i : best;
    }
    return {static_cast<std::uint32_t>(best % width), static_cast<std::uint32_t>(best / width)};
  }
};

inline PngPicture readPng(const std::string& fileName) {
  PngPicture picture;
  std::FILE* file = std::fopen(fileName.c_str(), "rb");
  if (file == nullptr) {
    return picture;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  // libpng reports errors by jumping back to this setjmp, so a failure anywhere below lands here
  // and returns an invalid picture.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    picture.valid = false;
    return picture;
  }
  png_init_io(png, file);
  png_read_info(png, info);
  picture.width = png_get_image_width(png, info);
  picture.height = png_get_image_height(png, info);
  // With another colour type or depth the header is still read, but rows are skipped, the pixels
  // stay zero and valid ends false.
  const bool grey8 =
      png_get_color_type(png, info) == PNG_COLOR_TYPE_GRAY && png_get_bit_depth(png, info) == 8;
  png_uint_32 x = 0;
  png_uint_32 y = 0;
  int unit = 0;
  // Only a resolution given in metres is kept; a pHYs chunk with no unit leaves both values at 0.
  if (png_get_pHYs(png, info, &x, &y, &unit) != 0 && unit == PNG_RESOLUTION_METER) {
    picture.pixelsPerMetreX = x;
    picture.pixelsPerMetreY = y;
  }
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  for (std::uint32_t row = 0; row < picture.height && grey8; ++row) {
    png_read_row(png, picture.pixels.data() + static_cast<std::size_t>(row) * picture.width,
                 nullptr);
  }
  // Text chunks placed after the image data are known only once png_read_end has run, so the texts
  // are collected after it.
  png_read_end(png, info);
  png_textp texts = nullptr;
  const int count = png_get_text(png, info, &texts, nullptr);
  for (int i = 0; i < count; ++i) {
    picture.texts[texts[i].key] = texts[i].text;
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  picture.valid = grey8;
  return picture;
}

} // namespace echo::testing
