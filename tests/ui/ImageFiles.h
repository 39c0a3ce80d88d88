// Small image files written by the UI tests themselves: TGA, BMP, WAL and
// palette bytes built field by field, JPEG files encoded with libjpeg and PNG
// files encoded with libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halvane::test {

using TBytes = std::vector<uint8_t>;

void PutU16(TBytes& bytes, size_t offset, uint16_t value);
void PutU32(TBytes& bytes, size_t offset, uint32_t value);

// Writes bytes to folder/name and returns the full path.
std::string WriteFile(const std::string& folder, const std::string& name, const TBytes& bytes);

// An uncompressed TGA header followed by pixels given in file order
// (B, G, R[, A]).
TBytes MakeTGA(uint16_t width, uint16_t height, uint8_t depth, const TBytes& pixels);

// A 24-bit BMP; rgb holds width x height R, G, B pixels, bottom row first,
// without padding; the file stores them B, G, R with each row padded to 4
// bytes. colourTableBytes bytes of table go between the header and the
// pixels; a negative height stores the rows top row first.
TBytes MakeBMP(int32_t width, int32_t height, const TBytes& rgb, uint32_t colourTableBytes = 0);

// A WAL file of 8-bit palette indices, top row first.
TBytes MakeWAL(uint32_t width, uint32_t height, const TBytes& indices);

// Encodes width x height R, G, B pixels (top row first) as a JPEG of quality
// 100 and writes it to folder/name.
std::string WriteJPEG(const std::string& folder, const std::string& name, int width, int height,
                      const TBytes& rgb);

// Encodes width x height JPEG pixels of quality 90 as a progressive file
// with 4:4:4 sampling and returns its bytes.
TBytes EncodeProgressiveJPEG(int width, int height, const TBytes& rgb);

// A PNG to write: rows are the file's samples, top row first, packed as PNG
// packs them (bit depths below 8 several to a byte, 16 bits big-endian).
struct TPngPicture {
  uint32_t width = 1;
  uint32_t height = 1;
  int colourType = 2;  // PNG_COLOR_TYPE_*
  int bitDepth = 8;
  bool interlaced = false;
  TBytes samples;       // height rows of packed samples
  TBytes palette;       // R, G, B triples for colour type 3
  TBytes transparency;  // the tRNS chunk's bytes, if any
};
// Encodes the picture with libpng and returns the file's bytes.
TBytes EncodePNG(const TPngPicture& picture);

// A 256 x 256 32-bit glyph grid for font tests: the 16 x 16 cell of glyph g
// is opaque with red = g, green 250 on its left half and 50 on its right,
// blue 250 on its top half and 50 on its bottom (rows stored bottom first).
TBytes MakeFontTGA();

// The R, G, B, A pixels of a PNG file, top row first, with its size.
bool ReadPNG(const std::string& path, TBytes& rgba, uint32_t& width, uint32_t& height);

}  // namespace halvane::test
