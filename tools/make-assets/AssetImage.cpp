// The TGA, BMP, JPEG and PNG writers of the asset generator.
#include "tools/make-assets/AssetImage.h"

#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace halvane::assets {
namespace {

// Emits the low byte first whatever the host's byte order, so 0x1234 goes out as 34 12; the casts
// drop all bits above the sixteenth.
void PutLE16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
}

void PutLE32(std::vector<uint8_t>& out, uint32_t value) {
  PutLE16(out, value & 0xFFFF);
  PutLE16(out, value >> 16);
}

// Replaces an existing file. A failed open leaves the stream in a failed state, so the one check
// after the write covers opening as well.
void WriteBytes(const std::string& fileName, const std::vector<uint8_t>& bytes) {
  std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + fileName);
}

// Appends B, G, R[, A] for every pixel, bottom row first.
void PutBottomUpBGR(std::vector<uint8_t>& out, const TImage& image, bool withAlpha) {
  // The picture is held top row first, so counting y down turns it over. Rows follow one another
  // without padding, which is why WriteBMP has to restrict the width.
  for (int y = image.Height() - 1; y >= 0; --y) {
    for (int x = 0; x < image.Width(); ++x) {
      const TRGBA& p = image.At(x, y);
      out.push_back(p.b);
      out.push_back(p.g);
      out.push_back(p.r);
      if (withAlpha) out.push_back(p.a);
    }
  }
}

}  // namespace

void WriteTGA(const std::string& fileName, const TImage& image, int bitsPerPixel) {
  if (bitsPerPixel != 24 && bitsPerPixel != 32) throw std::runtime_error("TGA depth must be 24 or 32");
  // Twelve bytes put the width at offset 12; with the two sizes, the depth and the descriptor the
  // header comes to 18 bytes.
  std::vector<uint8_t> out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  PutLE16(out, uint32_t(image.Width()));
  PutLE16(out, uint32_t(image.Height()));
  out.push_back(uint8_t(bitsPerPixel));
  // Descriptor: the alpha bit count, origin bottom left (the order written).
  out.push_back(bitsPerPixel == 32 ? 8 : 0);
  PutBottomUpBGR(out, image, bitsPerPixel == 32);
  WriteBytes(fileName, out);
}

void WriteBMP(const std::string& fileName, const TImage& image) {
  const uint32_t rowBytes = uint32_t(image.Width()) * 3;
  // Three bytes per pixel make this a test for a width divisible by 4: 64 gives 192 and passes, 66
  // gives 198 and throws. It runs before the file is opened, so a rejected picture leaves an
  // existing file untouched.
  if (rowBytes % 4 != 0) throw std::runtime_error("BMP width must give rows of a multiple of 4 bytes");
  const uint32_t pixelBytes = rowBytes * uint32_t(image.Height());
  const uint32_t headerBytes = 14 + 40;
  std::vector<uint8_t> out = {'B', 'M'};
  // The size of the whole file: a 4 x 2 picture has 24 pixel bytes, giving 78. The third field
  // below is the offset of the pixels, 54.
  PutLE32(out, headerBytes + pixelBytes);
  PutLE32(out, 0);
  PutLE32(out, headerBytes);
  PutLE32(out, 40);
  PutLE32(out, uint32_t(image.Width()));
  PutLE32(out, uint32_t(image.Height()));  // positive: bottom-up rows
  PutLE16(out, 1);                         // planes
  PutLE16(out, 24);
  PutLE32(out, 0);  // BI_RGB
  PutLE32(out, pixelBytes);
  PutLE32(out, 2835);  // 72 dots per inch, in pixels per metre
  PutLE32(out, 2835);
  PutLE32(out, 0);  // colours used: the loader skips this many bytes
  PutLE32(out, 0);
  PutBottomUpBGR(out, image, false);
  WriteBytes(fileName, out);
}

void WriteJPEG(const std::string& fileName, const TImage& image, int quality) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot write " + fileName);

  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  // Must precede jpeg_create_compress, which can already report errors through it and keeps this
  // pointer when it clears the struct.
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file.get());
  info.image_width = JDIMENSION(image.Width());
  info.image_height = JDIMENSION(image.Height());
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // Derives its settings from the input colour space, so that must be set first; the quality comes
  // afterwards because this call resets the quantisation tables.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);

  std::vector<JSAMPLE> row(size_t(image.Width()) * 3);
  // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
  while (info.next_scanline < info.image_height) {
    const int y = int(info.next_scanline);
    for (int x = 0; x < image.Width(); ++x) {
      const TRGBA& p = image.At(x, y);
      row[size_t(x) * 3] = p.r;
      row[size_t(x) * 3 + 1] = p.g;
      row[size_t(x) * 3 + 2] = p.b;
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes out what the library still buffers, so the stream's error flag is tested only after it.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  if (std::ferror(file.get())) throw std::runtime_error("cannot write " + fileName);
}

void WritePNG(const std::string& fileName, const TImage& image) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "wb"), std::fclose);
  if (!file) throw std::runtime_error("cannot write " + fileName);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  // A null png skips this creation, so the single test below catches either failure.
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    throw std::runtime_error("cannot write " + fileName);
  }
  std::vector<png_byte> rgb(size_t(image.Width()) * image.Height() * 3);
  for (int y = 0; y < image.Height(); ++y) {
    for (int x = 0; x < image.Width(); ++x) {
      const TRGBA& p = image.At(x, y);
      // Rows are packed end to end: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
      png_byte* out = &rgb[(size_t(y) * image.Width() + x) * 3];
      out[0] = p.r;
      out[1] = p.g;
      out[2] = p.b;
    }
  }
  std::vector<png_bytep> rows(size_t(image.Height()));
  // These point into rgb, which must not be resized or destroyed before png_write_png has read the
  // rows.
  for (size_t y = 0; y < rows.size(); ++y) rows[y] = &rgb[y * size_t(image.Width()) * 3];
  // libpng reports errors by a long jump back here; the vectors above are
  // complete by then, so nothing is left half made when it jumps.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("cannot write " + fileName);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, png_uint_32(image.Width()), png_uint_32(image.Height()), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  // Flushing brings out a failure in buffered data while it can still be thrown; the result of
  // fclose in the deleter is ignored.
  if (std::fflush(file.get()) != 0 || std::ferror(file.get()))
    throw std::runtime_error("cannot write " + fileName);
}

}  // namespace halvane::assets
