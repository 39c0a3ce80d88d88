// BMP files as writers make them: 1, 4 and 8 bits through a palette (plain,
// or run-length encoded as RLE8 and RLE4), 16 and 32 bits with the default
// or the header's colour masks, 24 bits; bottom-up or top-down; behind a
// Windows header of 40 bytes or more or an OS/2 header of 12.
#include <algorithm>
#include <bit>
#include <cstring>

#include "files/RegularFile.h"
#include "render/FilePaths.h"
#include "ui/ImageDecoders.h"
#include "ui/ImageDecodersInternal.h"

namespace halvane {

namespace {

using decoding::kShort;
using decoding::ReadU16;
using decoding::ReadU32;
using decoding::WidenChannel;

enum : uint32_t { kUncompressed = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

struct TBmpHeader {
  uint32_t fileSize = 0;
  uint32_t pixelOffset = 0;
  uint32_t infoSize = 0;
  int64_t width = 0;
  int64_t height = 0;  // negative: the top row comes first
  unsigned planes = 0;
  unsigned bitCount = 0;
  uint32_t compression = kUncompressed;
  uint32_t coloursUsed = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha
  uint64_t paletteOffset = 0;
  unsigned paletteEntryBytes = 4;  // 3 behind an OS/2 header of 12 bytes
};

// One colour channel as its mask finds it in a pixel value.
struct TChannelMask {
  uint32_t mask = 0;
  unsigned shift = 0;
  unsigned bits = 0;
  uint8_t Extract(uint32_t value, uint8_t absent) const {
    return mask == 0 ? absent : WidenChannel((value & mask) >> shift, bits);
  }
};

std::string ReadHeader(TReadOnlyFile& file, TBmpHeader& header) {
  uint8_t bytes[70] = {};
  if (!file.Read(bytes, 18)) return "the file is shorter than a BMP header";
  header.fileSize = ReadU32(bytes + 2);
  header.pixelOffset = ReadU32(bytes + 10);
  header.infoSize = ReadU32(bytes + 14);
  if (header.infoSize == 12) {
    if (!file.Read(bytes + 18, 8)) return "the file is shorter than a BMP header";
    header.width = ReadU16(bytes + 18);
    header.height = ReadU16(bytes + 20);
    header.planes = ReadU16(bytes + 22);
    header.bitCount = ReadU16(bytes + 24);
    header.paletteEntryBytes = 3;
  } else if (header.infoSize >= 40) {
    if (!file.Read(bytes + 18, 36)) return "the file is shorter than a BMP header";
    header.width = static_cast<int32_t>(ReadU32(bytes + 18));
    header.height = static_cast<int32_t>(ReadU32(bytes + 22));
    header.planes = ReadU16(bytes + 26);
    header.bitCount = ReadU16(bytes + 28);
    header.compression = ReadU32(bytes + 30);
    header.coloursUsed = ReadU32(bytes + 46);
  } else {
    return "a BMP header of " + std::to_string(header.infoSize) + " bytes, not 12 or at least 40";
  }
  header.paletteOffset = 14 + uint64_t{header.infoSize};
  if (header.compression == kBitFields) {
    // The masks follow a 40-byte header and lie inside a longer one; only a
    // header of 56 bytes or more has the alpha mask.
    const unsigned maskBytes = header.infoSize >= 56 ? 16 : 12;
    if (!file.Read(bytes + 54, maskBytes)) return "the file is shorter than a BMP header";
    for (unsigned i = 0; i < maskBytes / 4; ++i) header.masks[i] = ReadU32(bytes + 54 + 4 * i);
    header.paletteOffset = std::max<uint64_t>(header.paletteOffset, 54 + 12);
  } else if (header.bitCount == 16) {
    header.masks[0] = 0x7C00, header.masks[1] = 0x03E0, header.masks[2] = 0x001F;
  } else if (header.bitCount == 32) {
    header.masks[0] = 0xFF0000, header.masks[1] = 0xFF00, header.masks[2] = 0xFF;
  }
  return "";
}

std::string CheckFormat(const TBmpHeader& header) {
  const unsigned bits = header.bitCount;
  if (header.planes != 1) return "a BMP of " + std::to_string(header.planes) + " planes, not 1";
  if (header.compression > kBitFields)
    return "a BMP of compression " + std::to_string(header.compression) +
           ", not uncompressed (0), RLE8 (1), RLE4 (2) or bit fields (3)";
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return "a BMP of " + std::to_string(bits) + " bits a pixel, not 1, 4, 8, 16, 24 or 32";
  if ((header.compression == kRle8 && bits != 8) || (header.compression == kRle4 && bits != 4) ||
      (header.compression == kBitFields && bits != 16 && bits != 32))
    return "a BMP of " + std::to_string(bits) + " bits cannot have compression " +
           std::to_string(header.compression);
  if (header.width < 0) return "a BMP of negative width";
  return "";
}

// The masks as shifts and widths; "" unless one is not a single run of bits
// within the pixel.
std::string MakeChannelMasks(const TBmpHeader& header, TChannelMask (&channels)[4]) {
  for (int i = 0; i < 4; ++i) {
    const uint32_t mask = header.masks[i];
    TChannelMask& channel = channels[i];
    channel.mask = mask;
    if (mask == 0) continue;
    channel.shift = static_cast<unsigned>(std::countr_zero(mask));
    const uint32_t run = mask >> channel.shift;
    channel.bits = static_cast<unsigned>(std::popcount(run));
    if ((run & (run + 1)) != 0 || (header.bitCount == 16 && mask > 0xFFFF))
      return "a BMP colour mask that is not one run of bits within the pixel";
  }
  return "";
}

// The palette's R, G, B entries; the count is what the header says, at most
// what the bits can name and what fits before the pixels.
std::string ReadPalette(TReadOnlyFile& file, const TBmpHeader& header, std::vector<uint8_t>& palette) {
  const uint64_t named = uint64_t{1} << header.bitCount;
  const uint64_t room = (header.pixelOffset - header.paletteOffset) / header.paletteEntryBytes;
  const uint64_t count =
      std::min({header.coloursUsed != 0 ? uint64_t{header.coloursUsed} : named, named, room});
  std::vector<uint8_t> entries(count * header.paletteEntryBytes);
  if (!file.Seek(header.paletteOffset) || !file.Read(entries.data(), entries.size()))
    return "the file ends inside its palette";
  palette.resize(count * 3);
  for (uint64_t i = 0; i < count; ++i) {
    const uint8_t* entry = entries.data() + i * header.paletteEntryBytes;
    palette[i * 3] = entry[2];
    palette[i * 3 + 1] = entry[1];
    palette[i * 3 + 2] = entry[0];
  }
  return "";
}

// Palette indices from RLE8 or RLE4 data, rows in file order: a pair of a
// count and a value (RLE4: two alternating indices) repeats it; a zero count
// is an escape: 0 ends the row, 1 the picture, 2 moves by the next two bytes,
// and 3 to 255 give that many indices as they are, padded to a whole number
// of 16-bit words. A run past the end of a row goes on at the start of the
// next, and indices past the picture are dropped; pixels no pair reaches
// keep index 0. False when the data ends before the picture.
bool UnpackBmpRuns(const uint8_t* in, uint64_t size, bool fourBits, uint64_t width, uint64_t rows,
                   uint8_t* indices) {
  uint64_t at = 0, x = 0, y = 0;
  const auto put = [&](uint8_t index) {
    if (y * width + x < width * rows) indices[y * width + x] = index;
    ++x;
  };
  while (y < rows) {
    if (size - at < 2) return false;
    const unsigned count = in[at], value = in[at + 1];
    at += 2;
    if (count != 0) {
      for (unsigned i = 0; i < count; ++i)
        put(static_cast<uint8_t>(!fourBits ? value : (i % 2 == 0 ? value >> 4 : value & 15)));
    } else if (value == 0) {
      x = 0, ++y;
    } else if (value == 1) {
      return true;
    } else if (value == 2) {
      if (size - at < 2) return false;
      x += in[at], y += in[at + 1];
      at += 2;
    } else {
      const uint64_t bytes = fourBits ? (value + 1) / 2 : value;
      const uint64_t padded = (bytes + 1) & ~uint64_t{1};
      if (size - at < padded) return false;
      for (unsigned i = 0; i < value; ++i)
        put(static_cast<uint8_t>(!fourBits ? in[at + i]
                                           : (i % 2 == 0 ? in[at + i / 2] >> 4 : in[at + i / 2] & 15)));
      at += padded;
    }
  }
  return true;
}

}  // namespace

bool DecodeBMP(const std::string& fileName, TTextureImage& image, const TImageLimits& limits,
               std::string* error) {
  return decoding::Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile file;
    if (!file.Open(ResolvePath(fileName))) return file.Reason();
    TBmpHeader header;
    if (std::string refused = ReadHeader(file, header); !refused.empty()) return refused;
    if (std::string refused = CheckFormat(header); !refused.empty()) return refused;
    const uint64_t width = static_cast<uint64_t>(header.width);
    const uint64_t rows = static_cast<uint64_t>(header.height < 0 ? -header.height : header.height);
    if (std::string refused = decoding::CheckSize(width, rows, limits); !refused.empty()) return refused;
    if (header.fileSize > file.Size())
      return "the file is shorter than its header says (" + std::to_string(file.Size()) + " bytes, not " +
             std::to_string(header.fileSize) + ")";
    // The pixels start where the file header says: after the info header and
    // any masks or colour table, whatever their size.
    if (header.pixelOffset < header.paletteOffset) return kShort;
    TChannelMask channelMasks[4];
    if (std::string refused = MakeChannelMasks(header, channelMasks); !refused.empty()) return refused;
    std::vector<uint8_t> palette;
    if (header.bitCount <= 8) {
      if (std::string refused = ReadPalette(file, header, palette); !refused.empty()) return refused;
    }

    // The file's pixels, checked against its size before they take memory.
    const bool runLength = header.compression == kRle8 || header.compression == kRle4;
    const uint64_t fileStride = runLength ? width : (width * header.bitCount + 31) / 32 * 4;
    std::vector<uint8_t> block;
    if (!file.Seek(header.pixelOffset)) return kShort;
    if (runLength) {
      // An escape of 4 bytes may skip a whole picture, so only a loose bound
      // holds; a run-length stream never needs more than the cap read here.
      if (width * rows > file.Remaining() * 1024) return decoding::kTooManyPixels;
      std::vector<uint8_t> packed(std::min(file.Remaining(), 4 * width * rows + 4 * rows + 16));
      if (!file.Read(packed.data(), packed.size())) return file.Reason();
      block.resize(width * rows);
      if (!UnpackBmpRuns(packed.data(), packed.size(), header.compression == kRle4, width, rows,
                         block.data()))
        return "the run-length data ends before the picture does";
    } else {
      if (fileStride * rows > file.Remaining()) return kShort;
      block.resize(fileStride * rows);
      if (!file.Read(block.data(), block.size())) return file.Reason();
    }

    // 32 bits without masks keep their fourth byte as alpha only when some
    // pixel sets it: most writers leave it 0 in an opaque picture.
    bool alpha = channelMasks[3].mask != 0;
    if (header.bitCount == 32 && header.compression == kUncompressed) {
      for (uint64_t y = 0; y < rows && !alpha; ++y)
        for (uint64_t x = 0; x < width && !alpha; ++x) alpha = block[y * fileStride + x * 4 + 3] != 0;
      if (alpha) channelMasks[3] = {0xFF000000u, 24, 8};
    }
    // R, G, B rows padded to 4 bytes as GL's default unpack alignment takes
    // them, or R, G, B, A rows; the bottom row first.
    const unsigned channels = alpha ? 4 : 3;
    const uint64_t stride = (width * channels + 3) & ~uint64_t{3};
    std::vector<uint8_t> pixels(stride * rows, 0);
    for (uint64_t y = 0; y < rows; ++y) {
      const uint8_t* in = block.data() + y * fileStride;
      uint8_t* out = pixels.data() + (header.height < 0 ? rows - 1 - y : y) * stride;
      for (uint64_t x = 0; x < width; ++x, out += channels) {
        const unsigned bits = header.bitCount;
        if (bits <= 8) {
          const unsigned index = runLength ? in[x]
                                 : bits == 8
                                     ? in[x]
                                     : (in[x * bits / 8] >> (8 - bits - x * bits % 8)) & ((1u << bits) - 1);
          if (index * 3 >= palette.size())
            return "a pixel names colour " + std::to_string(index) + " of a palette of " +
                   std::to_string(palette.size() / 3);
          std::memcpy(out, palette.data() + index * 3, 3);
        } else if (bits == 24) {
          out[0] = in[x * 3 + 2], out[1] = in[x * 3 + 1], out[2] = in[x * 3];
        } else {
          const uint32_t value = bits == 16 ? ReadU16(in + x * 2) : ReadU32(in + x * 4);
          for (unsigned k = 0; k < channels; ++k) out[k] = channelMasks[k].Extract(value, k == 3 ? 255 : 0);
        }
      }
    }
    image.Width = static_cast<uint32_t>(width);
    image.Height = static_cast<uint32_t>(rows);
    image.BitsPerPixel = alpha ? 32 : 0;
    image.Data = std::move(pixels);
    return "";
  });
}

}  // namespace halvane
