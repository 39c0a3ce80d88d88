/*
 * Decodes whole PNG files into 8-bit RGB through libpng's simplified API; the single-pixel lookup
 * decodes the file afresh on each call.
 */
#include "tests/app/PngPixels.h"

#include <png.h>

namespace halvane::test {

std::vector<uint8_t> ReadPng(const std::string& fileName, int& width, int& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, fileName.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for rows without padding, which the index in PngPixel relies on.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return {};
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return pixels;
}

std::vector<uint8_t> PngPixel(const std::string& fileName, int x, int y) {
  int width = 0, height = 0;
  const std::vector<uint8_t> pixels = ReadPng(fileName, width, height);
  // After a failed read both sizes are still 0, so this rejects any coordinate.
  if (x < 0 || y < 0 || x >= width || y >= height) return {};
  const size_t at = (static_cast<size_t>(y) * width + x) * 3;
  return {pixels[at], pixels[at + 1], pixels[at + 2]};
}

}  // namespace halvane::test
