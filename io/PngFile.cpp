/*
 * Encodes an 8-bit grey picture as PNG with libpng and streams the bytes into an AtomicOutputFile,
 * which is committed only after the encoder finishes. writeGreyPng checks the size and pixel size,
 * turns the PngText list into png_text records that point into the caller's strings, and calls
 * encode. A libpng error, including a failed file write, goes to onPngError, which keeps the
 * message and longjmps back into encode. Each failure prints one message naming the file and
 * returns kOpenFileError.
 */
#include "io/PngFile.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>

#include <png.h>

#include "io/AtomicOutputFile.h"

namespace echo {
namespace {

// libpng reports errors through this callback, which keeps the message and
// returns to the setjmp point of the encoder.
struct EncoderFailure {
  // This stays empty unless the encoder fails; snprintf cuts longer messages at 255 characters.
  char message[256] = "";
};

// The message is copied here so that writeGreyPng can still print it after encode has destroyed
// the write struct.
[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
  auto* failure = static_cast<EncoderFailure*>(png_get_error_ptr(png));
  std::snprintf(failure->message, sizeof failure->message, "%s", message);
  std::longjmp(png_jmpbuf(png), 1);
}

// Warnings are dropped: they neither print nor stop the encoding.
void onPngWarning(png_structp, png_const_charp) {}

// The encoded bytes go to the output file; a failed write stops the encoder.
void writeBytes(png_structp png, png_bytep data, png_size_t length) {
  // The I/O pointer is the AtomicOutputFile passed to png_set_write_fn in encode. On a failed
  // write, png_error ends in onPngError's longjmp, so encoding does not continue.
  auto* file = static_cast<AtomicOutputFile*>(png_get_io_ptr(png));
  if (!file->write(data, length)) {
    png_error(png, "write error");
  }
}

// Nothing is flushed here, because the bytes become visible only when the file is committed.
void flushNothing(png_structp) {}

// The libpng calls proper. Only plain values live across the setjmp, as the
// jump back from an error skips every destructor.
bool encode(AtomicOutputFile& file, const std::uint8_t* pixels, png_uint_32 width,
            png_uint_32 height, png_uint_32 pixelsPerMetre, png_text* texts, int nbTexts,
            EncoderFailure& failure) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, onPngError, onPngWarning);
  if (png == nullptr) {
    std::snprintf(failure.message, sizeof failure.message, "out of memory");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // setjmp returns 0 on the first pass. It returns nonzero when onPngError jumps back, and then
  // both structs are freed.
  if (info == nullptr || setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &file, writeBytes, flushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // The pHYs chunk holds pixels per metre, which writeGreyPng derives from the pixel size.
  png_set_pHYs(png, info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
  png_set_text(png, info, texts, nbTexts);
  png_write_info(png, info);
  for (png_uint_32 row = 0; row < height; ++row) {
    // Each row is `width` bytes, starting at row x width, and rows go from the top down.
    png_write_row(png, pixels + static_cast<std::size_t>(row) * width);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

ErrorCode refuse(const std::string& fileName, const char* reason) {
  std::printf("Error writing the PNG file %s: %s\n", fileName.c_str(), reason);
  return kOpenFileError;
}

} // namespace

ErrorCode writeGreyPng(const std::string& fileName, const std::vector<std::uint8_t>& pixels,
                       std::int32_t width, std::int32_t height, double pixelSize,
                       const std::vector<PngText>& texts) {
  // The !(pixelSize > 0.0) form also rejects NaN.
  if (width < 1 || height < 1 ||
      pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) ||
      !(pixelSize > 0.0) || !std::isfinite(pixelSize)) {
    return refuse(fileName, "the picture has no pixels or no pixel size");
  }
  // The records point into `texts`, which outlive encode. The const_cast only meets png_text's
  // non-const field types.
  std::vector<png_text> chunks(texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    chunks[i].compression = PNG_TEXT_COMPRESSION_NONE;
    chunks[i].key = const_cast<char*>(texts[i].keyword.c_str());
    chunks[i].text = const_cast<char*>(texts[i].text.c_str());
    chunks[i].text_length = texts[i].text.size();
  }
  AtomicOutputFile file(fileName);
  EncoderFailure failure;
  // For example, 0.0002 m pixels give lround(5000) = 5000 pixels per metre.
  const auto pixelsPerMetre = static_cast<png_uint_32>(std::lround(1.0 / pixelSize));
  // Each step short-circuits: encode runs only on an open file, and commit runs only after
  // encoding succeeds.
  if (!file.isOpen() ||
      !encode(file, pixels.data(), static_cast<png_uint_32>(width),
              static_cast<png_uint_32>(height), pixelsPerMetre, chunks.data(),
              static_cast<int>(chunks.size()), failure) ||
      !file.commit()) {
    // The system's reason when the file failed, else the encoder's.
    return refuse(fileName, file.failure().empty() ? failure.message : file.failure().c_str());
  }
  return kSuccess;
}

} // namespace echo
