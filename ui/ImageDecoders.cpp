/*
 * Turns TGA, BMP and WAL files into rows of R, G, B[, A] bytes in a TTextureImage, and holds the
 * size check that the JPEG and PNG decoders share. The three decoders here run their work as a
 * lambda inside Guarded, where an empty string means success and any other text is the reason for
 * failure. The order inside matters: header fields first, then CheckSize, then the byte count
 * against what the file has left, and only then the pixel memory. A header with false sizes is
 * thus refused before it can cause a large allocation.
 */
#include "ui/ImageDecoders.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "files/RegularFile.h"
#include "render/FilePaths.h"
#include "ui/ImageDecodersInternal.h"

namespace halvane {

namespace decoding {

std::string CheckSize(uint64_t width, uint64_t height, const TImageLimits& limits) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) return "the picture is " + size + " pixels: it has none";
  if (width > limits.MaxSide || height > limits.MaxSide)
    return "the picture is " + size + " pixels, larger than the largest texture (" +
           std::to_string(limits.MaxSide) + " pixels a side)";
  // Both sides are at most MaxSide here, a 32-bit value, so the 64-bit product cannot wrap. With
  // the default limits 8192 x 8192 is exactly 67108864 and passes, while 16384 x 8192 passes the
  // side test and fails here.
  if (width * height > limits.MaxPixels)
    return "the picture is " + size + " pixels, more than the " + std::to_string(limits.MaxPixels) +
           " a texture may have";
  return "";
}

}  // namespace decoding

namespace {

using decoding::CheckSize;
using decoding::Guarded;

// Built byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters: 0x40 0x01 gives 320.
uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
  // Each byte is widened before its shift; a plain uint8_t would become a signed int, and a top
  // byte of 128 or more would not fit after a shift by 24.
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(ReadU32(p));
}

// Files store B, G, R[, A]; GL takes R, G, B[, A].
void SwapRedBlue(uint8_t* pixels, uint64_t pixelCount, unsigned bytesPerPixel) {
  // Works in place and leaves green and alpha alone, so one loop serves pixels of 3 and 4 bytes.
  for (uint64_t i = 0; i < pixelCount; ++i)
    std::swap(pixels[i * bytesPerPixel], pixels[i * bytesPerPixel + 2]);
}

constexpr const char* kShort = "the file holds fewer pixels than its header says";

}  // namespace

bool DecodeTGA(const std::string& fileName, TTextureImage& image, const TImageLimits& limits,
               std::string* error) {
  return Guarded(image, error, [&]() -> std::string {
    static const uint8_t kRequired[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    TReadOnlyFile file;
    if (!file.Open(ResolvePath(fileName))) return file.Reason();
    uint8_t header[18];
    if (!file.Read(header, sizeof header)) return "the file is shorter than a TGA header";
    if (std::memcmp(header, kRequired, 12) != 0)
      return "not an uncompressed true-colour TGA without ID field, colour map or origin";
    image.Width = ReadU16(header + 12);
    image.Height = ReadU16(header + 14);
    const unsigned depth = header[16];
    if (depth != 24 && depth != 32) return "a TGA of " + std::to_string(depth) + " bits, not 24 or 32";
    if (std::string refused = CheckSize(image.Width, image.Height, limits); !refused.empty()) return refused;

    const unsigned bytesPerPixel = depth / 8;
    const uint64_t size = static_cast<uint64_t>(image.Width) * image.Height * bytesPerPixel;
    // Bytes after the pixels are accepted; only too few are refused. A 64 x 64 picture of 32 bits
    // needs 16384.
    if (size > file.Remaining()) return kShort;
    image.BitsPerPixel = static_cast<int32_t>(depth);
    image.Data.resize(size);
    if (!file.Read(image.Data.data(), size)) return file.Reason();
    SwapRedBlue(image.Data.data(), size / bytesPerPixel, bytesPerPixel);
    return "";
  });
}

bool DecodeBMP(const std::string& fileName, TTextureImage& image, const TImageLimits& limits,
               std::string* error) {
  return Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile file;
    if (!file.Open(ResolvePath(fileName))) return file.Reason();
    uint8_t header[54];
    if (!file.Read(header, sizeof header)) return "the file is shorter than a BMP header";
    const uint32_t pixelOffset = ReadU32(header + 10);
    const uint32_t infoSize = ReadU32(header + 14);
    const int32_t width = ReadI32(header + 18);
    const int32_t height = ReadI32(header + 22);
    const uint16_t bitCount = ReadU16(header + 28);
    const uint32_t compression = ReadU32(header + 30);
    // Only bottom-up or top-down uncompressed 24-bit pictures have the layout
    // the upload expects; anything else would be read as garbage.
    if (infoSize < 40 || bitCount != 24 || compression != 0) return "not an uncompressed 24-bit BMP";
    if (width < 0 || height == std::numeric_limits<int32_t>::min()) return "a BMP of negative width";
    // A negative height marks rows stored top first. It is widened before the sign changes, so
    // -480 gives 480 rows.
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    if (std::string refused = CheckSize(static_cast<uint64_t>(width), rows, limits); !refused.empty())
      return refused;

    // Rounds the row up to a multiple of 4: a width of 5 takes 15 bytes, and (15 + 3) & ~3 gives
    // 16.
    const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    // Counts the padding of the last row too, so a file that leaves it out is refused as short.
    const uint64_t size = stride * rows;
    // The pixels start where the file header says: after the info header and
    // any colour table, whatever their size.
    if (pixelOffset < 14 + static_cast<uint64_t>(infoSize) || !file.Seek(pixelOffset) ||
        size > file.Remaining())
      return kShort;
    std::vector<uint8_t> block(size);
    if (!file.Read(block.data(), size)) return file.Reason();
    // Goes row by row because the padding breaks the 3-byte step: at width 5, row 1 starts at byte
    // 16, not 15.
    for (uint64_t y = 0; y < rows; ++y)
      SwapRedBlue(block.data() + y * stride, static_cast<uint64_t>(width), 3);
    if (height < 0) {
      // Swaps each row of the first half with its mirror; of 5 rows, 0 and 1 trade with 4 and 3,
      // and row 2 stays. Running over all rows would undo the flip.
      for (uint64_t y = 0; y < rows / 2; ++y)
        std::swap_ranges(block.begin() + y * stride, block.begin() + (y + 1) * stride,
                         block.begin() + (rows - 1 - y) * stride);
    }
    // The image is filled only once the block is complete, so a refused BMP leaves Width and
    // Height as they were.
    image.Width = static_cast<uint32_t>(width);
    image.Height = static_cast<uint32_t>(rows);
    image.Data = std::move(block);
    return "";
  });
}

bool DecodeWAL(const std::string& fileName, const std::string& paletteFileName, TTextureImage& image,
               const TImageLimits& limits, std::string* error) {
  return Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile wal;
    TReadOnlyFile palette;
    if (!wal.Open(ResolvePath(fileName))) return wal.Reason();
    // The prefix tells a palette failure from one of the WAL itself, since the reason carries no
    // file name.
    if (!palette.Open(ResolvePath(paletteFileName))) return "palette: " + palette.Reason();
    uint8_t header[100];
    if (!wal.Read(header, sizeof header)) return "the file is shorter than a WAL header";
    image.Width = ReadU32(header + 32);
    image.Height = ReadU32(header + 36);
    if (std::string refused = CheckSize(image.Width, image.Height, limits); !refused.empty()) return refused;
    const uint64_t count = static_cast<uint64_t>(image.Width) * image.Height;
    // One byte per pixel, read straight after the 100-byte header.
    if (count > wal.Remaining()) return kShort;
    uint8_t colours[768];
    if (!palette.Read(colours, sizeof colours)) return "the palette file is shorter than 768 bytes";
    std::vector<uint8_t> indices(count);
    if (!wal.Read(indices.data(), count)) return wal.Reason();
    image.Data.resize(count * 3);
    uint8_t* out = image.Data.data();
    // An index is one byte, so the largest offset is 255 * 3 = 765 and the copy ends at the last
    // of the 768 palette bytes; no range check is needed.
    for (uint8_t index : indices) {
      std::memcpy(out, colours + index * 3, 3);
      out += 3;
    }
    return "";
  });
}

}  // namespace halvane
