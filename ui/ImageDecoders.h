// Image file decoders for the texture loader: TGA, BMP, JPEG (libjpeg), PNG
// (libpng) and Quake II WAL with its palette file. They fill a TTextureImage without touching GL, so TTexture
// uploads what they produce and tests check the pixels directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane {

// One decoded picture and, once uploaded, its GL texture name.
struct TTextureImage {
  std::vector<uint8_t> Data;  // the pixels exactly as uploaded; kept after the upload
  int32_t BitsPerPixel = 0;   // 24 or 32 from TGA and PNG, 32 from a BMP with alpha, else 0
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

// True-colour (15, 16, 24, 32 bits), greyscale (8 bits, or 16 as grey and
// alpha) and colour-mapped (8-bit indices, map entries of 15 to 32 bits) TGA
// files, plain or run-length encoded, from any corner, after any image ID
// field; the X and Y origin fields (a screen position) are not used. Data
// holds R, G, B[, A] rows, bottom row first, left to right; BitsPerPixel is
// 32 when the colours have alpha (32 bits, or 16 with attribute bits, as 0
// or 255), else 24. Width and Height are set from the header even when the
// file is then refused.
bool DecodeTGA(const std::string& fileName, TTextureImage& image, const TImageLimits& limits = {},
               std::string* error = nullptr);

// BMP files of 1, 4 and 8 bits with a palette (uncompressed, RLE8 or RLE4),
// 16 and 32 bits (default or bit-field masks) and 24 bits, bottom-up or top-
// down, behind a Windows header of 40 bytes or more or an OS/2 header of 12.
// Data holds R, G, B rows bottom row first, each row padded to a multiple of
// 4 bytes (upload with an unpack alignment of 4), and BitsPerPixel stays 0;
// a picture with alpha (an alpha mask, or 32 bits with some fourth byte set)
// gives R, G, B, A rows instead, with BitsPerPixel 32.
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
