#include "ui/ImageDecoders.h"

#include <sys/stat.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

#include "render/FilePaths.h"

namespace halvane {

namespace {

// A binary file read from start to end, closed on every path.
class TBinaryFile {
 public:
  // readWrite asks for the access the TGA and WAL formats are opened with. A
  // file without any write permission counts as read-only even for a user
  // (such as root) whom the system would let write it, as on the platforms
  // where a read-only attribute binds everybody.
  bool Open(const std::string& path, bool readWrite) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (readWrite && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
    file_ = std::fopen(path.c_str(), readWrite ? "r+b" : "rb");
    if (file_ == nullptr) return false;
    size_ = static_cast<uint64_t>(info.st_size);
    return true;
  }
  ~TBinaryFile() {
    if (file_ != nullptr) std::fclose(file_);
  }

  uint64_t Size() const { return size_; }
  uint64_t Remaining() const { return size_ - std::min(size_, position_); }

  bool Read(void* buffer, uint64_t count) {
    if (count > Remaining()) return false;
    if (count != 0 && std::fread(buffer, 1, count, file_) != count) return false;
    position_ += count;
    return true;
  }
  bool Seek(uint64_t position) {
    if (position > size_ || position > static_cast<uint64_t>(std::numeric_limits<long>::max())) return false;
    if (std::fseek(file_, static_cast<long>(position), SEEK_SET) != 0) return false;
    position_ = position;
    return true;
  }

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

uint16_t ReadU16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t ReadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(ReadU32(p));
}

// Files store B, G, R[, A]; GL takes R, G, B[, A].
void SwapRedBlue(uint8_t* pixels, uint64_t pixelCount, unsigned bytesPerPixel) {
  for (uint64_t i = 0; i < pixelCount; ++i)
    std::swap(pixels[i * bytesPerPixel], pixels[i * bytesPerPixel + 2]);
}

bool Fail(TTextureImage& image) {
  image.Data.clear();
  image.Data.shrink_to_fit();
  return false;
}

// ---------------------------------------------------------------------------
// JPEG through libjpeg. libjpeg reports fatal errors through error_exit,
// which must not return; it jumps back to the decoder, whose frame holds no
// object with a destructor between the setjmp and the libjpeg calls.

struct TJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<TJpegError*>(info->err)->jump, 1);
}

// A file cut short decodes to a picture padded with grey; libjpeg calls that
// a warning, the loader calls it a failure. Other warnings (stray bytes
// between markers) leave a sound picture and stay silent.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) JpegErrorExit(info);
}

void JpegOutputMessage(j_common_ptr) {}

// Nothing in a JPEG file bounds its pixel count; a picture that would need
// more than this many pixels for each byte of its file is not a real one, and
// refusing it keeps a forged header from allocating gigabytes.
constexpr uint64_t kMaxJpegPixelsPerFileByte = 1024;

// Decodes into *pixels as R, G, B, 255 rows, bottom row first. Kept apart so
// that the setjmp frame has only plain locals.
bool DecodeJpegMemory(const uint8_t* bytes, uint64_t size, std::vector<uint8_t>* pixels,
                      std::vector<uint8_t>* row, uint32_t* width, uint32_t* height) {
  jpeg_decompress_struct info;
  TJpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegEmitMessage;
  error.manager.output_message = JpegOutputMessage;
  if (setjmp(error.jump) != 0) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Checked before decompression starts: a progressive file would otherwise
  // allocate its whole coefficient buffer first.
  if (static_cast<uint64_t>(info.image_width) * info.image_height > size * kMaxJpegPixelsPerFileByte) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  info.scale_num = 1;
  info.scale_denom = 1;
  jpeg_start_decompress(&info);

  const uint64_t w = info.output_width;
  const uint64_t h = info.output_height;
  const unsigned components = static_cast<unsigned>(info.output_components);
  if (w == 0 || h == 0 || (components != 3 && components != 4)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  pixels->assign(w * h * 4, 255);
  row->resize(w * components);
  while (info.output_scanline < h) {
    JSAMPROW rows[1] = {row->data()};
    const uint64_t y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) break;
    uint8_t* out = pixels->data() + (h - 1 - y) * w * 4;
    const uint8_t* in = row->data();
    for (uint64_t x = 0; x < w; ++x, out += 4, in += components) {
      if (cmyk) {
        // Adobe writes CMYK inverted: each channel is already 255 - ink.
        out[0] = static_cast<uint8_t>(in[0] * in[3] / 255);
        out[1] = static_cast<uint8_t>(in[1] * in[3] / 255);
        out[2] = static_cast<uint8_t>(in[2] * in[3] / 255);
      } else {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
      }
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  *width = static_cast<uint32_t>(w);
  *height = static_cast<uint32_t>(h);
  return true;
}

}  // namespace

bool DecodeTGA(const std::string& fileName, TTextureImage& image) {
  static const uint8_t kRequired[12] = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  TBinaryFile file;
  if (!file.Open(ResolvePath(fileName), true)) return false;
  uint8_t header[18];
  if (!file.Read(header, 12) || std::memcmp(header, kRequired, 12) != 0) return false;
  if (!file.Read(header + 12, 6)) return false;
  image.Width = ReadU16(header + 12);
  image.Height = ReadU16(header + 14);
  const unsigned depth = header[16];
  if (image.Width == 0 || image.Height == 0 || (depth != 24 && depth != 32)) return false;

  const unsigned bytesPerPixel = depth / 8;
  const uint64_t size = static_cast<uint64_t>(image.Width) * image.Height * bytesPerPixel;
  if (size > file.Remaining()) return false;
  image.BitsPerPixel = static_cast<int32_t>(depth);
  image.Data.resize(size);
  if (!file.Read(image.Data.data(), size)) return Fail(image);
  SwapRedBlue(image.Data.data(), size / bytesPerPixel, bytesPerPixel);
  return true;
}

bool DecodeBMP(const std::string& fileName, TTextureImage& image) {
  TBinaryFile file;
  if (!file.Open(ResolvePath(fileName), false)) return false;
  uint8_t header[54];
  if (!file.Read(header, sizeof header)) return false;
  const uint32_t pixelOffset = ReadU32(header + 10);
  const uint32_t infoSize = ReadU32(header + 14);
  const int32_t width = ReadI32(header + 18);
  const int32_t height = ReadI32(header + 22);
  const uint16_t bitCount = ReadU16(header + 28);
  const uint32_t compression = ReadU32(header + 30);
  // Only bottom-up or top-down uncompressed 24-bit pictures have the layout
  // the upload expects; anything else would be read as garbage.
  if (infoSize < 40 || bitCount != 24 || compression != 0) return false;
  if (width <= 0 || height == 0 || height == std::numeric_limits<int32_t>::min()) return false;

  const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
  const uint64_t size = stride * rows;
  // The pixels start where the file header says: after the info header and
  // any colour table, whatever their size.
  if (pixelOffset < 14 + static_cast<uint64_t>(infoSize) || !file.Seek(pixelOffset) ||
      size > file.Remaining())
    return false;
  std::vector<uint8_t> block(size);
  if (!file.Read(block.data(), size)) return false;
  for (uint64_t y = 0; y < rows; ++y) SwapRedBlue(block.data() + y * stride, static_cast<uint64_t>(width), 3);
  if (height < 0) {
    for (uint64_t y = 0; y < rows / 2; ++y)
      std::swap_ranges(block.begin() + y * stride, block.begin() + (y + 1) * stride,
                       block.begin() + (rows - 1 - y) * stride);
  }
  image.Width = static_cast<uint32_t>(width);
  image.Height = static_cast<uint32_t>(rows);
  image.Data = std::move(block);
  return true;
}

bool DecodeJPG(const std::string& fileName, TTextureImage& image) {
  TBinaryFile file;
  if (!file.Open(ResolvePath(fileName), false)) return false;
  std::vector<uint8_t> bytes(file.Size());
  if (bytes.empty() || !file.Read(bytes.data(), bytes.size())) return false;
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> row;
  uint32_t width = 0;
  uint32_t height = 0;
  if (!DecodeJpegMemory(bytes.data(), bytes.size(), &pixels, &row, &width, &height)) return false;
  image.Width = width;
  image.Height = height;
  image.Data = std::move(pixels);
  return true;
}

bool DecodeWAL(const std::string& fileName, const std::string& paletteFileName, TTextureImage& image) {
  TBinaryFile wal;
  TBinaryFile palette;
  if (!wal.Open(ResolvePath(fileName), true) || !palette.Open(ResolvePath(paletteFileName), true))
    return false;
  uint8_t header[100];
  if (!wal.Read(header, sizeof header)) return false;
  image.Width = ReadU32(header + 32);
  image.Height = ReadU32(header + 36);
  const uint64_t count = static_cast<uint64_t>(image.Width) * image.Height;
  uint8_t colours[768];
  if (count > wal.Remaining() || !palette.Read(colours, sizeof colours)) return false;
  std::vector<uint8_t> indices(count);
  if (!wal.Read(indices.data(), count)) return false;
  image.Data.resize(count * 3);
  uint8_t* out = image.Data.data();
  for (uint8_t index : indices) {
    std::memcpy(out, colours + index * 3, 3);
    out += 3;
  }
  return true;
}

}  // namespace halvane
