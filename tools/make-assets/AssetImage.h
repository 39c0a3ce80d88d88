// Pictures made by the asset generator and the four file formats the engine
// reads them from: uncompressed true-colour TGA, 24-bit BMP, baseline JPEG
// and 8-bit RGB PNG.
// Every writer produces the same bytes for the same picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::assets {

struct TRGBA {
  uint8_t r = 0, g = 0, b = 0, a = 255;
};

// A picture held top row first, as it is drawn and viewed.
class TImage {
 public:
  TImage(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * height) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  TRGBA& At(int x, int y) { return pixels_[size_t(y) * width_ + x]; }
  const TRGBA& At(int x, int y) const { return pixels_[size_t(y) * width_ + x]; }

 private:
  int width_;
  int height_;
  std::vector<TRGBA> pixels_;
};

// Each writer throws std::runtime_error naming the file when it cannot be written.

// Type 2 with no ID field, colour map or origin offset; 24 bits drop the
// alpha channel, 32 bits keep it. Rows are stored bottom row first.
void WriteTGA(const std::string& fileName, const TImage& image, int bitsPerPixel);

// 24 bits, uncompressed, a 40-byte info header, rows bottom row first. The
// width must make a row a multiple of 4 bytes, since the engine's loader does
// not skip row padding.
void WriteBMP(const std::string& fileName, const TImage& image);

// Baseline (sequential) colour JPEG at the given quality, alpha dropped.
void WriteJPEG(const std::string& fileName, const TImage& image, int quality);

// 8-bit RGB, not interlaced, alpha dropped; no time or text chunks, so the
// bytes depend only on the picture and zlib.
void WritePNG(const std::string& fileName, const TImage& image);

}  // namespace halvane::assets
