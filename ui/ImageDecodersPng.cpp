// PNG through libpng. libpng reports an error by longjmp back to the last
// setjmp on its png_jmpbuf. As for JPEG, each libpng call runs inside one
// small step function that holds the setjmp and nothing with a destructor,
// and the file is read through a callback that lets no exception out, so the
// jump crosses only libpng's C frames; the reader structures and the pixel
// memory belong to the caller of the steps, which releases them on every
// path.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include "files/RegularFile.h"
#include "render/FilePaths.h"
#include "ui/ImageDecoders.h"
#include "ui/ImageDecodersInternal.h"

namespace halvane {

namespace {

// The one ancillary chunk a texture uses. libpng skips every other as it
// reads it, instead of taking memory for all the length it claims first: a
// text chunk may claim 2 GiB in a file of a hundred bytes, and this libpng
// holds such a chunk to no limit, whatever its chunk memory limit says.
constexpr png_byte kTransparencyChunk[] = "tRNS";

// The reader structures, destroyed whatever ends the load.
struct TPngReader {
  explicit TPngReader(TReadOnlyFile& source) : file(source) {}
  ~TPngReader() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;

  TReadOnlyFile& file;
  png_structp png = nullptr;
  png_infop info = nullptr;
  char message[160] = {};
  // Set while the rows are read; once the last row is in, libpng would go on
  // inflating whatever image data the file still holds (a few bytes may
  // claim gigabytes), so the next read stops it there instead.
  bool readingRows = false;
  bool rowsComplete = false;
};

// Whether libpng has put the picture's last row out: every pass of an
// interlaced file (seen row by row, as asked for), or every row.
bool RowsComplete(png_structp png, png_infop info) {
  if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE) return png_get_current_pass_number(png) >= 7;
  return png_get_current_row_number(png) >= png_get_image_height(png, info);
}

[[noreturn]] void PngError(png_structp png, png_const_charp text) {
  auto* reader = static_cast<TPngReader*>(png_get_error_ptr(png));
  std::snprintf(reader->message, sizeof reader->message, "%s", text);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep out, size_t count) {
  auto* reader = static_cast<TPngReader*>(png_get_io_ptr(png));
  if (reader->readingRows && RowsComplete(png, reader->info)) {
    reader->rowsComplete = true;
    png_error(png, "the picture is complete");
  }
  bool read = false;
  try {
    read = reader->file.Read(out, count);
  } catch (...) {
    // Nothing may unwind through libpng; a failed read is reported below.
  }
  if (!read) png_error(png, "the file ends before its image does");
}

// The steps. Each returns false after a libpng error, whose text is then in
// reader.message.

// Reads the header and the chunks before the pixels.
bool ReadInfo(TPngReader& reader) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  png_set_read_fn(reader.png, &reader, PngRead);
  png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_set_keep_unknown_chunks(reader.png, PNG_HANDLE_CHUNK_AS_DEFAULT, kTransparencyChunk, 1);
  png_read_info(reader.png, reader.info);
  return true;
}

// Sets the conversions to 8-bit R, G, B or R, G, B, A rows; libpng takes its
// row buffers here.
bool SetConversions(TPngReader& reader) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  const png_byte colourType = png_get_color_type(reader.png, reader.info);
  const png_byte bitDepth = png_get_bit_depth(reader.png, reader.info);
  if (bitDepth == 16) png_set_scale_16(reader.png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(reader.png);
  if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(reader.png);
  if (png_get_valid(reader.png, reader.info, PNG_INFO_tRNS) != 0) png_set_tRNS_to_alpha(reader.png);
  if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
    png_set_gray_to_rgb(reader.png);
  png_set_interlace_handling(reader.png);
  png_read_update_info(reader.png, reader.info);
  return true;
}

// Reads every pass of the pixels into rows, then the chunks after them, so
// that a file cut short anywhere fails. False with rowsComplete set when the
// reading stopped after the last row.
bool ReadImage(TPngReader& reader, png_bytepp rows) {
  if (setjmp(png_jmpbuf(reader.png)) != 0) return false;
  reader.readingRows = true;
  png_read_image(reader.png, rows);
  reader.readingRows = false;
  png_read_end(reader.png, nullptr);
  return true;
}

// Whether the chunks, walked by their lengths from the signature on, reach
// the end chunk within the file: what is left to check of a file whose image
// data was not read to its end. Only the chunk headers are read.
bool ReachesEndChunk(TReadOnlyFile& file) {
  uint64_t at = 8;
  for (;;) {
    uint8_t header[8];
    if (!file.Seek(at) || !file.Read(header, sizeof header)) return false;
    if (std::memcmp(header + 4, "IEND", 4) == 0) return file.Remaining() >= 4;
    const uint64_t length = png_get_uint_32(header);
    if (length > PNG_UINT_31_MAX) return false;
    at += 12 + length;
  }
}

std::string Message(const TPngReader& reader) {
  return reader.message[0] != 0 ? reader.message : "libpng failed";
}

}  // namespace

bool DecodePNG(const std::string& fileName, TTextureImage& image, const TImageLimits& limits,
               std::string* error) {
  return decoding::Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile file;
    if (!file.Open(ResolvePath(fileName))) return file.Reason();
    TPngReader reader(file);
    reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, PngError, PngWarning);
    if (reader.png == nullptr) return "not enough memory for the PNG reader";
    reader.info = png_create_info_struct(reader.png);
    if (reader.info == nullptr) return "not enough memory for the PNG reader";
    if (!ReadInfo(reader)) return Message(reader);
    const uint64_t w = png_get_image_width(reader.png, reader.info);
    const uint64_t h = png_get_image_height(reader.png, reader.info);
    if (std::string refused = decoding::CheckSize(w, h, limits); !refused.empty()) return refused;
    if (!SetConversions(reader)) return Message(reader);
    const unsigned channels = png_get_channels(reader.png, reader.info);
    if ((channels != 3 && channels != 4) || png_get_rowbytes(reader.png, reader.info) != w * channels)
      return "libpng gave an unexpected pixel layout";
    std::vector<uint8_t> pixels(w * h * channels);
    // The picture's top row goes last, as in a TGA.
    std::vector<png_bytep> rows(h);
    for (uint64_t y = 0; y < h; ++y) rows[y] = pixels.data() + (h - 1 - y) * w * channels;
    // Image data past the last row is not inflated: the picture is loaded
    // and the rest is passed over, the file's chunk layout still checked.
    if (!ReadImage(reader, rows.data()) && !(reader.rowsComplete && ReachesEndChunk(file)))
      return reader.rowsComplete ? "the file ends before its image does" : Message(reader);
    image.Width = static_cast<uint32_t>(w);
    image.Height = static_cast<uint32_t>(h);
    image.BitsPerPixel = static_cast<int32_t>(channels * 8);
    image.Data = std::move(pixels);
    return "";
  });
}

}  // namespace halvane
