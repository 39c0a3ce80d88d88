/*
 * Builds picture files byte by byte in memory, so that their exact header fields and pixels are
 * known, and can store them on disk or read a PNG back. TGA, BMP and WAL headers are laid out by
 * hand with the two little-endian writers, while JPEG and PNG go through libjpeg and libpng.
 * Encoders return a byte vector, which WriteFile turns into a file and a path. No state is kept
 * between calls. Row order depends on the format: TGA and BMP input starts with the bottom row,
 * JPEG and PNG input with the top row.
 */
#include "tests/ui/ImageFiles.h"

#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <jpeglib.h>

namespace halvane::test {

// Stores the low byte first, so 0x1234 becomes 0x34, 0x12. The vector must already reach past
// offset + 1, since nothing is grown here.
void PutU16(TBytes& bytes, size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PutU32(TBytes& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

// The folder must already exist, because opening a stream does not create it.
std::string WriteFile(const std::string& folder, const std::string& name, const TBytes& bytes) {
  const std::string path = folder + "/" + name;
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state and the write then does nothing, so this one
  // check covers both.
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

// Pixels are appended unchanged, so the caller supplies them in file order: blue before red. The
// descriptor byte at 17 stays 0, which puts the origin at the bottom left.
TBytes MakeTGA(uint16_t width, uint16_t height, uint8_t depth, const TBytes& pixels) {
  TBytes bytes(18, 0);
  bytes[2] = 2;
  PutU16(bytes, 12, width);
  PutU16(bytes, 14, height);
  bytes[16] = depth;
  bytes.insert(bytes.end(), pixels.begin(), pixels.end());
  return bytes;
}

// A negative height marks a top-down file. The rgb input has its bottom row first for either sign,
// so both variants show the same picture.
TBytes MakeBMP(int32_t width, int32_t height, const TBytes& rgb, uint32_t colourTableBytes) {
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  // Rows are padded to a multiple of 4 bytes: width 2 gives (6 + 3) & ~3 = 8, two of them zero
  // padding.
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t offset = 54 + colourTableBytes;
  TBytes bytes(offset + stride * rows, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutU32(bytes, 2, static_cast<uint32_t>(bytes.size()));
  PutU32(bytes, 10, offset);
  PutU32(bytes, 14, 40);
  PutU32(bytes, 18, static_cast<uint32_t>(width));
  PutU32(bytes, 22, static_cast<uint32_t>(height));
  PutU16(bytes, 26, 1);
  PutU16(bytes, 28, 24);
  PutU32(bytes, 34, stride * rows);
  PutU32(bytes, 46, colourTableBytes / 4);
  // 24-bit pixels don't use a colour table, so this filler shows up as wrong colours if a reader
  // ignores the pixel offset stored at 10.
  for (uint32_t i = 0; i < colourTableBytes; ++i) bytes[54 + i] = 0xEE;
  for (uint32_t y = 0; y < rows; ++y) {
    // With height -3, input row 0 (the bottom) lands in file row 2, the last one.
    const uint32_t fileRow = height < 0 ? rows - 1 - y : y;
    for (uint32_t x = 0; x < static_cast<uint32_t>(width); ++x) {
      const uint8_t* p = &rgb[(y * static_cast<uint32_t>(width) + x) * 3];
      uint8_t* q = &bytes[offset + fileRow * stride + x * 3];
      q[0] = p[2];
      q[1] = p[1];
      q[2] = p[0];
    }
  }
  return bytes;
}

TBytes MakeWAL(uint32_t width, uint32_t height, const TBytes& indices) {
  TBytes bytes(100, 0);
  bytes[0] = 'w';
  PutU32(bytes, 32, width);
  PutU32(bytes, 36, height);
  // The full-size picture starts right after the 100-byte header; the offsets of the smaller
  // levels stay zero.
  PutU32(bytes, 40, 100);
  bytes.insert(bytes.end(), indices.begin(), indices.end());
  return bytes;
}

namespace {

// Encodes width x height R, G, B pixels (top row first) with libjpeg.
TBytes EncodeJPEG(int width, int height, const TBytes& rgb, int quality, bool progressive) {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // With a null buffer, libjpeg allocates the output itself and leaves freeing it to the caller.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  if (progressive) {
    // The defaults halve the colour resolution; factors of 1 keep it full. This has to follow
    // jpeg_set_defaults, which would reset them.
    for (int c = 0; c < 3; ++c) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
    jpeg_simple_progression(&info);
  }
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // Pointer and size are final only once jpeg_finish_compress has run.
  TBytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

}  // namespace

std::string WriteJPEG(const std::string& folder, const std::string& name, int width, int height,
                      const TBytes& rgb) {
  return WriteFile(folder, name, EncodeJPEG(width, height, rgb, 100, false));
}

TBytes EncodeProgressiveJPEG(int width, int height, const TBytes& rgb) {
  return EncodeJPEG(width, height, rgb, 90, true);
}

namespace {

void AppendPng(png_structp png, png_bytep data, size_t size) {
  auto* bytes = static_cast<TBytes*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

// Given a null flush function, libpng may fall back to one that treats the io pointer as a FILE,
// but here it is a TBytes.
void FlushPng(png_structp) {}

}  // namespace

TBytes EncodePNG(const TPngPicture& picture) {
  TBytes bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back here, where its structs are freed before throwing.
  if (setjmp(png_jmpbuf(png)) != 0) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot encode the PNG");
  }
  png_set_write_fn(png, &bytes, AppendPng, FlushPng);
  png_set_IHDR(png, info, picture.width, picture.height, picture.bitDepth, picture.colourType,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  std::vector<png_color> palette;
  for (size_t i = 0; i + 2 < picture.palette.size(); i += 3)
    palette.push_back({picture.palette[i], picture.palette[i + 1], picture.palette[i + 2]});
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), static_cast<int>(palette.size()));
  png_color_16 transparentColour{};
  if (!picture.transparency.empty()) {
    if (picture.colourType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, picture.transparency.data(), static_cast<int>(picture.transparency.size()),
                   nullptr);
    } else {
      // The grey key is two bytes, high byte first: 1, 2 gives 258.
      transparentColour.gray =
          static_cast<png_uint_16>(picture.transparency[0] << 8 | picture.transparency[1]);
      png_set_tRNS(png, info, nullptr, 0, &transparentColour);
    }
  }
  png_write_info(png, info);
  // Samples are already packed as PNG rows, without padding between them, so the row length
  // follows from the total. Interlaced pictures also pass full rows, as png_write_image makes the
  // passes itself.
  const size_t rowBytes = picture.samples.size() / picture.height;
  std::vector<png_bytep> rows(picture.height);
  for (uint32_t y = 0; y < picture.height; ++y)
    rows[y] = const_cast<png_bytep>(&picture.samples[y * rowBytes]);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

// Each 16 x 16 cell carries its own number in red, while blue and green tell its upper from its
// lower half and its left from its right. Picture row 20, x 35 gives glyph 16 + 2 = 18, with blue
// and green both 250.
TBytes MakeFontTGA() {
  TBytes bgra(256 * 256 * 4);
  for (int fileRow = 0; fileRow < 256; ++fileRow) {
    const int pictureRow = 255 - fileRow;
    for (int x = 0; x < 256; ++x) {
      const int glyph = (pictureRow / 16) * 16 + x / 16;
      uint8_t* p = &bgra[(fileRow * 256 + x) * 4];
      p[0] = pictureRow % 16 < 8 ? 250 : 50;
      p[1] = x % 16 < 8 ? 250 : 50;
      p[2] = static_cast<uint8_t>(glyph);
      p[3] = 255;
    }
  }
  return MakeTGA(256, 256, 32, bgra);
}

// Returns tightly packed RGBA, top row first. On failure width and height are untouched, though
// rgba may already have been resized.
bool ReadPNG(const std::string& path, TBytes& rgba, uint32_t& width, uint32_t& height) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set between the two read calls, since the buffer size is computed from it.
  image.format = PNG_FORMAT_RGBA;
  rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr)) return false;
  width = image.width;
  height = image.height;
  return true;
}

}  // namespace halvane::test
