/*
 * Holds the size check and row flip kept in the decoding namespace, and the WAL decoder. DecodeWAL
 * checks the header's size against the limits and the file before it allocates, then turns each
 * palette index into three colour bytes.
 */
#include "ui/ImageDecoders.h"

#include <algorithm>
#include <cstring>

#include "files/RegularFile.h"
#include "render/FilePaths.h"
#include "ui/ImageDecodersInternal.h"

namespace halvane {

namespace decoding {

// Returns the refusal, or "" when the size is accepted. The sides are checked before the product,
// which then cannot overflow 64 bits. With the default limits 16384 x 4096 is exactly the pixel
// budget and passes, while 16384 x 16384 is refused although each side is allowed.
std::string CheckSize(uint64_t width, uint64_t height, const TImageLimits& limits) {
  const std::string size = std::to_string(width) + " x " + std::to_string(height);
  if (width == 0 || height == 0) return "the picture is " + size + " pixels: it has none";
  if (width > limits.MaxSide || height > limits.MaxSide)
    return "the picture is " + size + " pixels, larger than the largest texture (" +
           std::to_string(limits.MaxSide) + " pixels a side)";
  if (width * height > limits.MaxPixels)
    return "the picture is " + size + " pixels, more than the " + std::to_string(limits.MaxPixels) +
           " a texture may have";
  return "";
}

void FlipRows(std::vector<uint8_t>& pixels, uint64_t rowBytes, uint64_t rows) {
  // Swaps each row of the first half with its mirror: of 5 rows, 0 with 4 and 1 with 3, while row
  // 2 stays. Going past the middle would swap them back.
  for (uint64_t y = 0; y < rows / 2; ++y)
    std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes),
                     pixels.begin() + static_cast<std::ptrdiff_t>((rows - 1 - y) * rowBytes));
}

}  // namespace decoding

namespace {

using decoding::CheckSize;
using decoding::Guarded;
using decoding::kShort;
using decoding::ReadU32;

}  // namespace

bool DecodeWAL(const std::string& fileName, const std::string& paletteFileName, TTextureImage& image,
               const TImageLimits& limits, std::string* error) {
  return Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile wal;
    TReadOnlyFile palette;
    if (!wal.Open(ResolvePath(fileName))) return wal.Reason();
    if (!palette.Open(ResolvePath(paletteFileName))) return "palette: " + palette.Reason();
    uint8_t header[100];
    if (!wal.Read(header, sizeof header)) return "the file is shorter than a WAL header";
    // The sizes are set before they are checked, so a refused picture has already written them to
    // image.
    image.Width = ReadU32(header + 32);
    image.Height = ReadU32(header + 36);
    if (std::string refused = CheckSize(image.Width, image.Height, limits); !refused.empty()) return refused;
    const uint64_t count = static_cast<uint64_t>(image.Width) * image.Height;
    // Indices are one byte each and are read straight after the 100 header bytes: a 64 x 64
    // picture needs 4096 more. Bytes after them are not read.
    if (count > wal.Remaining()) return kShort;
    uint8_t colours[768];
    if (!palette.Read(colours, sizeof colours)) return "the palette file is shorter than 768 bytes";
    std::vector<uint8_t> indices(count);
    if (!wal.Read(indices.data(), count)) return wal.Reason();
    image.Data.resize(count * 3);
    uint8_t* out = image.Data.data();
    for (uint8_t index : indices) {
      // A byte index needs no range check: the highest, 255, copies bytes 765 to 767, the last of
      // the 768.
      std::memcpy(out, colours + index * 3, 3);
      out += 3;
    }
    return "";
  });
}

}  // namespace halvane
