// As in the decoder, libpng reports an error by longjmp: the one step that
// calls libpng holds the setjmp and nothing with a destructor, and the write
// callback lets no exception out.
#include "ui/ImageEncoderPng.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace halvane {

namespace {

struct TPngWriter {
  TPngWriter() = default;
  // Either pointer may still be null here: libpng ignores a null png, and info is passed on only
  // once it exists.
  ~TPngWriter() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
  TPngWriter(const TPngWriter&) = delete;
  TPngWriter& operator=(const TPngWriter&) = delete;

  png_structp png = nullptr;
  png_infop info = nullptr;
  // Borrowed from the caller of EncodePNG; it must be set before WriteImage runs, since PngWrite
  // appends to it.
  std::string* out = nullptr;
  char message[160] = {};
};

[[noreturn]] void PngError(png_structp png, png_const_charp text) {
  auto* writer = static_cast<TPngWriter*>(png_get_error_ptr(png));
  std::snprintf(writer->message, sizeof writer->message, "%s", text);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Appends each piece libpng produces to the output string. png_error is called after the catch
// block has ended, because its longjmp must not leave a handler that is still active.
void PngWrite(png_structp png, png_bytep data, size_t count) {
  auto* writer = static_cast<TPngWriter*>(png_get_io_ptr(png));
  bool written = false;
  try {
    writer->out->append(reinterpret_cast<const char*>(data), count);
    written = true;
  } catch (...) {
    // Nothing may unwind through libpng; the failure is reported below.
  }
  if (!written) png_error(png, "not enough memory for the PNG file");
}

// The bytes are already in the string. A null flush callback would make libpng fall back to its
// own, which treats the io pointer as a FILE.
void PngFlush(png_structp) {}

bool WriteImage(TPngWriter& writer, uint32_t width, uint32_t height, int colourType, png_bytepp rows) {
  // Has to come before the other libpng calls: an error in any of them jumps back here.
  if (setjmp(png_jmpbuf(writer.png)) != 0) return false;
  png_set_write_fn(writer.png, &writer, PngWrite, PngFlush);
  png_set_IHDR(writer.png, writer.info, width, height, 8, colourType, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(writer.png, writer.info);
  png_write_image(writer.png, rows);
  png_write_end(writer.png, nullptr);
  return true;
}

}  // namespace

// Takes 8-bit rows stored bottom first, rowBytes apart, and reads width * channels bytes of each,
// so rows may be padded: 3 pixels of 3 channels at rowBytes 12 leave 3 bytes unread. On failure
// bytes is left empty, without a partial file.
bool EncodePNG(uint32_t width, uint32_t height, unsigned channels, const uint8_t* rows, uint64_t rowBytes,
               std::string& bytes, std::string* error) {
  const auto fail = [&](const std::string& reason) {
    if (error != nullptr) *error = reason;
    bytes.clear();
    return false;
  };
  if (width == 0 || height == 0 || (channels != 3 && channels != 4)) return fail("no picture to write");
  TPngWriter writer;
  writer.out = &bytes;
  bytes.clear();
  writer.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &writer, PngError, PngWarning);
  if (writer.png == nullptr) return fail("not enough memory for the PNG writer");
  writer.info = png_create_info_struct(writer.png);
  if (writer.info == nullptr) return fail("not enough memory for the PNG writer");
  std::vector<png_bytep> order(height);
  // With a height of 3, order[0] points at rows + 2 * rowBytes and order[2] at rows.
  for (uint32_t y = 0; y < height; ++y)  // the file's first row is GL's last
    order[y] = const_cast<png_bytep>(rows + (height - 1 - y) * rowBytes);
  if (!WriteImage(writer, width, height, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                  order.data()))
    return fail(writer.message[0] != 0 ? writer.message : "libpng failed");
  return true;
}

}  // namespace halvane
