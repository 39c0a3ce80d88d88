// Image file decoders for the texture loader: uncompressed true-colour TGA,
// 24-bit BMP, JPEG (libjpeg) and Quake II WAL with its palette file. They fill
// a TTextureImage without touching GL, so TTexture uploads what they produce
// and tests check the pixels directly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane {

// One decoded picture and, once uploaded, its GL texture name.
struct TTextureImage {
  std::vector<uint8_t> Data;  // the pixels exactly as uploaded; kept after the upload
  int32_t BitsPerPixel = 0;   // 24 or 32, written by the TGA decoder only
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint32_t ID = 0;  // the GL texture name; 0 until a load succeeds
};

// Every decoder returns false for a missing, unreadable or malformed file and
// never reads past the file or writes past Data; sizes are checked against
// the file before any pixel memory is allocated.

// 18-byte header of type 2 with no ID field, colour map or origin, depth 24
// or 32. Data holds R, G, B[, A] rows as stored (bottom row first). The file
// is opened for reading and writing, so a read-only file is refused. Width
// and Height are set from the header even when the depth is then refused.
bool DecodeTGA(const std::string& fileName, TTextureImage& image);

// Uncompressed 24-bit BMP with a header of at least 40 bytes. Data holds
// R, G, B rows bottom row first, each row padded to a multiple of 4 bytes as
// in the file (upload with an unpack alignment of 4); top-down files are
// turned bottom-up.
bool DecodeBMP(const std::string& fileName, TTextureImage& image);

// Any JPEG libjpeg decodes (grey, colour, CMYK). Data holds R, G, B, 255 per
// pixel, bottom row of the picture first. No message box: TTexture shows it.
bool DecodeJPG(const std::string& fileName, TTextureImage& image);

// WAL full-size level through a 768-byte R, G, B palette file. Data holds
// R, G, B rows top row first. Both files are opened for reading and writing.
bool DecodeWAL(const std::string& fileName, const std::string& paletteFileName, TTextureImage& image);

}  // namespace halvane
