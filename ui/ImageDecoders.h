// Image file decoders for the texture loader: uncompressed true-colour TGA,
// 24-bit BMP, JPEG (libjpeg), PNG (libpng) and Quake II WAL with its palette
// file. They fill a TTextureImage without touching GL, so TTexture uploads
// what they produce and tests check the pixels directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane {

// One decoded picture and, once uploaded, its GL texture name.
struct TTextureImage {
  std::vector<uint8_t> Data;  // the pixels exactly as uploaded; kept after the upload
  int32_t BitsPerPixel = 0;   // 24 or 32, written by the TGA and PNG decoders only
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t ID = 0;  // the GL texture name; 0 until a load succeeds
};

// The largest picture a decoder accepts, checked against the file's header
// before any pixel memory is taken. TTexture passes its GL context's largest
// texture side; the decoders themselves know nothing of GL.
struct TImageLimits {
  uint32_t MaxSide = 16384;                // pixels per side
  uint64_t MaxPixels = uint64_t{1} << 26;  // 67108864 pixels: 256 MiB as R, G, B, A
};

// The memory libjpeg may take for its own work (a progressive file keeps all
// its coefficients until the last scan), on top of the picture itself.
constexpr long MaxJpegDecoderBytes = 256L << 20;

// Every decoder returns false for a missing, unreadable, special (folder,
// FIFO, device) or malformed file, for a picture beyond the limits, and when
// memory runs out; it never reads past the file or writes past Data, opens
// files read-only, leaves Data empty on failure and releases every decoder
// object. When error is given, a failure puts its reason there (without the
// file name). Sizes are checked against the file and the limits before any
// pixel memory is allocated.

// 18-byte header of type 2 with no ID field, colour map or origin, depth 24
// or 32. Data holds R, G, B[, A] rows as stored (bottom row first). Width
// and Height are set from the header even when the depth is then refused.
bool DecodeTGA(const std::string& fileName, TTextureImage& image, const TImageLimits& limits = {},
               std::string* error = nullptr);

// Uncompressed 24-bit BMP with a header of at least 40 bytes. Data holds
// R, G, B rows bottom row first, each row padded to a multiple of 4 bytes as
// in the file (upload with an unpack alignment of 4); top-down files are
// turned bottom-up.
bool DecodeBMP(const std::string& fileName, TTextureImage& image, const TImageLimits& limits = {},
               std::string* error = nullptr);

// Any JPEG libjpeg decodes (grey, colour, CMYK). Data holds R, G, B, 255 per
// pixel, bottom row of the picture first. A file whose data libjpeg finds
// cut short or corrupt fails, although libjpeg calls that a warning and would
// pad the picture with grey; so does a progressive file that ends before
// every coefficient had its first scan. No message box: TTexture shows it.
bool DecodeJPG(const std::string& fileName, TTextureImage& image, const TImageLimits& limits = {},
               std::string* error = nullptr);

// Any PNG: grey, grey with alpha, palette (with its transparency), RGB and
// RGBA, 16-bit channels reduced to 8, interlaced or not. Data holds R, G, B
// rows, or R, G, B, A rows when the file has alpha or transparency, bottom
// row of the picture first, like a TGA; BitsPerPixel says which.
bool DecodePNG(const std::string& fileName, TTextureImage& image, const TImageLimits& limits = {},
               std::string* error = nullptr);

// WAL full-size level through a 768-byte R, G, B palette file. Data holds
// R, G, B rows top row first.
bool DecodeWAL(const std::string& fileName, const std::string& paletteFileName, TTextureImage& image,
               const TImageLimits& limits = {}, std::string* error = nullptr);

}  // namespace halvane
