// TGA files as writers make them: true colour of 15, 16, 24 or 32 bits,
// greyscale of 8 bits (or 16: grey and alpha) and 8-bit indices into a colour
// map of 15, 16, 24 or 32-bit entries; plain or run-length encoded, from any
// of the four corners, after an image ID field of any length.
#include <algorithm>
#include <cstring>

#include "files/RegularFile.h"
#include "render/FilePaths.h"
#include "ui/ImageDecoders.h"
#include "ui/ImageDecodersInternal.h"

namespace halvane {

namespace {

using decoding::kShort;
using decoding::ReadU16;
using decoding::WidenChannel;

enum class TTgaKind { ColourMapped, TrueColour, Grey };

struct TTgaHeader {
  uint8_t idLength = 0;
  bool hasMap = false;
  TTgaKind kind = TTgaKind::TrueColour;
  bool runLength = false;
  uint16_t mapFirst = 0;
  uint16_t mapLength = 0;
  uint8_t mapEntryBits = 0;
  uint8_t depth = 0;
  uint8_t descriptor = 0;

  // The descriptor's low four bits count the attribute (alpha) bits of a
  // pixel; bit 4 says the rows run right to left, bit 5 that the top row
  // comes first.
  bool AttributeAlpha() const { return (descriptor & 0x0F) != 0; }
  bool RightToLeft() const { return (descriptor & 0x10) != 0; }
  bool TopRowFirst() const { return (descriptor & 0x20) != 0; }
};

unsigned BytesFor(unsigned bits) {
  return (bits + 7) / 8;
}

// 32-bit colours, and 16-bit ones whose file counts attribute bits, have alpha.
unsigned ChannelsOfColour(unsigned bits, bool attributeAlpha) {
  return bits == 32 || (bits == 16 && attributeAlpha) ? 4 : 3;
}

// One stored colour to R, G, B[, A]. 15 and 16 bits hold A1 R5 G5 B5, little-
// endian; 24 and 32 bits hold B, G, R[, A]. in and out may be the same.
void ConvertColour(const uint8_t* in, unsigned bits, unsigned channels, uint8_t* out) {
  uint8_t colour[4];
  if (bits <= 16) {
    const unsigned value = ReadU16(in);
    colour[0] = WidenChannel((value >> 10) & 31, 5);
    colour[1] = WidenChannel((value >> 5) & 31, 5);
    colour[2] = WidenChannel(value & 31, 5);
    colour[3] = (value & 0x8000) != 0 ? 255 : 0;
  } else {
    colour[0] = in[2];
    colour[1] = in[1];
    colour[2] = in[0];
    colour[3] = bits == 32 ? in[3] : 255;
  }
  std::memcpy(out, colour, channels);
}

// The header's 18 bytes; "" when this decoder reads the file, else why not.
std::string ParseHeader(const uint8_t* bytes, TTgaHeader& header) {
  header.idLength = bytes[0];
  const unsigned mapType = bytes[1];
  const unsigned imageType = bytes[2];
  header.mapFirst = ReadU16(bytes + 3);
  header.mapLength = ReadU16(bytes + 5);
  header.mapEntryBits = bytes[7];
  header.depth = bytes[16];
  header.descriptor = bytes[17];
  switch (imageType & ~8u) {
    case 1:
      header.kind = TTgaKind::ColourMapped;
      break;
    case 2:
      header.kind = TTgaKind::TrueColour;
      break;
    case 3:
      header.kind = TTgaKind::Grey;
      break;
    default:
      if (imageType == 0) return "a TGA without a picture (image type 0)";
      return "a TGA of image type " + std::to_string(imageType) +
             ", not colour-mapped, true-colour or greyscale (1, 2, 3, 9, 10 or 11)";
  }
  header.runLength = (imageType & 8) != 0;
  if (mapType > 1) return "a TGA of colour-map type " + std::to_string(mapType) + ", not 0 or 1";
  header.hasMap = mapType == 1;
  const std::string depth = std::to_string(header.depth);
  switch (header.kind) {
    case TTgaKind::ColourMapped: {
      if (!header.hasMap || header.mapLength == 0) return "a colour-mapped TGA without a colour map";
      const unsigned entry = header.mapEntryBits;
      if (entry != 15 && entry != 16 && entry != 24 && entry != 32)
        return "a TGA colour map of " + std::to_string(entry) + " bits an entry, not 15, 16, 24 or 32";
      if (header.depth != 8) return "a colour-mapped TGA of " + depth + " bits, not 8";
      break;
    }
    case TTgaKind::TrueColour:
      if (header.depth != 15 && header.depth != 16 && header.depth != 24 && header.depth != 32)
        return "a TGA of " + depth + " bits, not 15, 16, 24 or 32";
      break;
    case TTgaKind::Grey:
      if (header.depth != 8 && header.depth != 16)
        return "a greyscale TGA of " + depth + " bits, not 8 or 16";
      break;
  }
  return "";
}

// Unpacks count pixels of pixelBytes bytes from run-length packets: a header
// byte whose low 7 bits count 1 to 128 pixels, followed by one pixel to repeat
// (top bit set) or by that many pixels. Packets may run on from one row to the
// next; one reaching past the picture's last pixel is cut there. False when
// the data ends first.
bool UnpackRuns(const uint8_t* in, uint64_t size, unsigned pixelBytes, uint8_t* out, uint64_t count) {
  uint64_t at = 0;
  for (uint64_t done = 0; done < count;) {
    if (at >= size) return false;
    const uint8_t packet = in[at++];
    const uint64_t run = std::min<uint64_t>((packet & 0x7Fu) + 1, count - done);
    if ((packet & 0x80) != 0) {
      if (size - at < pixelBytes) return false;
      for (uint64_t i = 0; i < run; ++i) std::memcpy(out + (done + i) * pixelBytes, in + at, pixelBytes);
      at += pixelBytes;
    } else {
      if ((size - at) / pixelBytes < run) return false;
      std::memcpy(out + done * pixelBytes, in + at, run * pixelBytes);
      at += run * pixelBytes;
    }
    done += run;
  }
  return true;
}

// Reverses the order of the pixels within each row.
void MirrorRows(std::vector<uint8_t>& pixels, uint64_t width, uint64_t rows, unsigned channels) {
  for (uint64_t y = 0; y < rows; ++y) {
    uint8_t* row = pixels.data() + y * width * channels;
    for (uint64_t x = 0; x < width / 2; ++x)
      std::swap_ranges(row + x * channels, row + (x + 1) * channels, row + (width - 1 - x) * channels);
  }
}

}  // namespace

bool DecodeTGA(const std::string& fileName, TTextureImage& image, const TImageLimits& limits,
               std::string* error) {
  return decoding::Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile file;
    if (!file.Open(ResolvePath(fileName))) return file.Reason();
    uint8_t bytes[18];
    if (!file.Read(bytes, sizeof bytes)) return "the file is shorter than a TGA header";
    image.Width = ReadU16(bytes + 12);
    image.Height = ReadU16(bytes + 14);
    TTgaHeader header;
    if (std::string refused = ParseHeader(bytes, header); !refused.empty()) return refused;
    if (std::string refused = decoding::CheckSize(image.Width, image.Height, limits); !refused.empty())
      return refused;

    if (!file.Seek(sizeof bytes + header.idLength)) return "the file ends inside its image ID field";
    std::vector<uint8_t> map;
    if (header.hasMap) {
      map.resize(uint64_t{header.mapLength} * BytesFor(header.mapEntryBits));
      if (!file.Read(map.data(), map.size())) return "the file ends inside its colour map";
    }
    const bool mapped = header.kind == TTgaKind::ColourMapped;
    const unsigned channels = mapped ? ChannelsOfColour(header.mapEntryBits, header.AttributeAlpha())
                              : header.kind == TTgaKind::Grey
                                  ? (header.depth == 16 ? 4 : 3)
                                  : ChannelsOfColour(header.depth, header.AttributeAlpha());
    std::vector<uint8_t> colours;  // the map as R, G, B[, A] entries
    if (mapped) {
      colours.resize(uint64_t{header.mapLength} * channels);
      const unsigned entryBytes = BytesFor(header.mapEntryBits);
      for (uint64_t i = 0; i < header.mapLength; ++i)
        ConvertColour(map.data() + i * entryBytes, header.mapEntryBits, channels,
                      colours.data() + i * channels);
    }

    // Every size is checked against the file before the pixels take memory:
    // a run-length packet of 1 + pixelBytes bytes gives at most 128 pixels.
    const uint64_t count = uint64_t{image.Width} * image.Height;
    const unsigned pixelBytes = BytesFor(header.depth);
    std::vector<uint8_t> stored;
    if (header.runLength) {
      if ((count + 127) / 128 * (1 + pixelBytes) > file.Remaining()) return decoding::kTooManyPixels;
      std::vector<uint8_t> packed(std::min(file.Remaining(), count * (1 + pixelBytes)));
      if (!file.Read(packed.data(), packed.size())) return file.Reason();
      stored.resize(count * pixelBytes);
      if (!UnpackRuns(packed.data(), packed.size(), pixelBytes, stored.data(), count)) return kShort;
    } else {
      if (count * pixelBytes > file.Remaining()) return kShort;
      stored.resize(count * pixelBytes);
      if (!file.Read(stored.data(), stored.size())) return file.Reason();
    }

    // A true-colour picture of 24 or 32 bits becomes R, G, B[, A] in place.
    std::vector<uint8_t> pixels;
    if (channels != pixelBytes || header.kind != TTgaKind::TrueColour) pixels.resize(count * channels);
    uint8_t* out = pixels.empty() ? stored.data() : pixels.data();
    for (uint64_t i = 0; i < count; ++i, out += channels) {
      const uint8_t* in = stored.data() + i * pixelBytes;
      if (header.kind == TTgaKind::TrueColour) {
        ConvertColour(in, header.depth, channels, out);
      } else if (header.kind == TTgaKind::Grey) {
        out[0] = out[1] = out[2] = in[0];
        if (channels == 4) out[3] = in[1];
      } else {
        if (in[0] < header.mapFirst || in[0] - header.mapFirst >= header.mapLength)
          return "a pixel names colour " + std::to_string(in[0]) + ", outside the colour map (" +
                 std::to_string(header.mapFirst) + " to " +
                 std::to_string(header.mapFirst + header.mapLength - 1) + ")";
        std::memcpy(out, colours.data() + (in[0] - header.mapFirst) * channels, channels);
      }
    }
    if (pixels.empty()) pixels = std::move(stored);

    // GL takes the bottom row first, each row left to right.
    if (header.TopRowFirst()) decoding::FlipRows(pixels, uint64_t{image.Width} * channels, image.Height);
    if (header.RightToLeft()) MirrorRows(pixels, image.Width, image.Height, channels);
    image.BitsPerPixel = static_cast<int32_t>(channels * 8);
    image.Data = std::move(pixels);
    return "";
  });
}

}  // namespace halvane
