// JPEG through libjpeg. libjpeg reports a fatal error through error_exit,
// which must not return: it jumps back with longjmp. Each libjpeg call runs
// inside one small step function that holds the setjmp and nothing with a
// destructor, so the jump crosses only libjpeg's C frames and the callback;
// the decompressor and the pixel memory belong to the caller of the steps,
// which destroys them on every path, an exception included.
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// jerror.h needs jpeglib.h first.
#include <jerror.h>

#include "files/RegularFile.h"
#include "render/FilePaths.h"
#include "ui/ImageDecoders.h"
#include "ui/ImageDecodersInternal.h"

namespace halvane {

namespace {

struct TJpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// The decompressor, destroyed whatever ends the load.
struct TJpegDecoder {
  TJpegDecoder() {
    std::memset(&info, 0, sizeof info);
    info.err = jpeg_std_error(&error.manager);
    error.message[0] = 0;
  }
  ~TJpegDecoder() { jpeg_destroy_decompress(&info); }  // safe on a half-made one
  TJpegDecoder(const TJpegDecoder&) = delete;
  TJpegDecoder& operator=(const TJpegDecoder&) = delete;

  jpeg_decompress_struct info;
  TJpegError error;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  if (info->err->msg_code == JERR_NO_BACKING_STORE) {
    std::snprintf(error->message, sizeof error->message,
                  "libjpeg would need more than %ld MiB for the picture", MaxJpegDecoderBytes >> 20);
  } else {
    (*info->err->format_message)(info, error->message);
  }
  std::longjmp(error->jump, 1);
}

// libjpeg calls a cut or corrupt data segment a warning and goes on with a
// picture padded with grey; the loader calls it a failure, as it does any
// warning but those that leave every pixel as the file means it: stray bytes
// between markers, a JFIF version it does not know, and a broken ICC profile
// (the loader uses none). Trace messages (level > 0) stay silent.
void JpegEmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  const int code = info->err->msg_code;
  if (code == JWRN_EXTRANEOUS_DATA || code == JWRN_JFIF_MAJOR || code == JWRN_BOGUS_ICC) return;
  JpegErrorExit(info);
}

void JpegOutputMessage(j_common_ptr) {}

// Nothing in a JPEG file bounds its pixel count; a picture that would need
// more than this many pixels for each byte of its file is not a real one.
constexpr uint64_t kMaxJpegPixelsPerFileByte = 1024;

// The steps. Each returns false after a libjpeg error, whose text is then in
// decoder.error.message.

bool ReadHeader(TJpegDecoder& decoder, const uint8_t* bytes, uint64_t size) {
  jpeg_decompress_struct& info = decoder.info;
  decoder.error.manager.error_exit = JpegErrorExit;
  decoder.error.manager.emit_message = JpegEmitMessage;
  decoder.error.manager.output_message = JpegOutputMessage;
  if (setjmp(decoder.error.jump) != 0) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = MaxJpegDecoderBytes;
  jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  return true;
}

bool StartDecompress(TJpegDecoder& decoder, bool cmyk) {
  jpeg_decompress_struct& info = decoder.info;
  if (setjmp(decoder.error.jump) != 0) return false;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  info.scale_num = 1;
  info.scale_denom = 1;
  // A progressive file is read whole here, into a coefficient buffer that
  // the memory limit bounds.
  jpeg_start_decompress(&info);
  return true;
}

// Every coefficient of every component had at least its first scan; a
// progressive file cut after a scan and closed with an end marker has not.
bool EveryCoefficientScanned(const jpeg_decompress_struct& info) {
  if (!info.progressive_mode || info.coef_bits == nullptr) return true;
  for (int c = 0; c < info.num_components; ++c)
    for (int k = 0; k < DCTSIZE2; ++k)
      if (info.coef_bits[c][k] < 0) return false;
  return true;
}

// Reads the rows into pixels (w x h R, G, B, 255, bottom row first) through
// the one-row buffer row.
bool ReadRows(TJpegDecoder& decoder, uint8_t* pixels, uint8_t* row, bool cmyk, bool* complete) {
  jpeg_decompress_struct& info = decoder.info;
  if (setjmp(decoder.error.jump) != 0) return false;
  const uint64_t w = info.output_width;
  const uint64_t h = info.output_height;
  const unsigned components = static_cast<unsigned>(info.output_components);
  while (info.output_scanline < h) {
    JSAMPROW rows[1] = {row};
    const uint64_t y = info.output_scanline;
    if (jpeg_read_scanlines(&info, rows, 1) != 1) return false;
    uint8_t* out = pixels + (h - 1 - y) * w * 4;
    const uint8_t* in = row;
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
  *complete = EveryCoefficientScanned(info);
  jpeg_finish_decompress(&info);
  return true;
}

std::string Message(const TJpegDecoder& decoder) {
  return decoder.error.message[0] != 0 ? decoder.error.message : "libjpeg failed";
}

}  // namespace

bool DecodeJPG(const std::string& fileName, TTextureImage& image, const TImageLimits& limits,
               std::string* error) {
  return decoding::Guarded(image, error, [&]() -> std::string {
    TReadOnlyFile file;
    if (!file.Open(ResolvePath(fileName))) return file.Reason();
    if (file.Size() == 0) return "the file is empty";
    std::vector<uint8_t> bytes(file.Size());
    if (!file.Read(bytes.data(), bytes.size())) return file.Reason();

    TJpegDecoder decoder;
    jpeg_decompress_struct& info = decoder.info;
    if (!ReadHeader(decoder, bytes.data(), bytes.size())) return Message(decoder);
    // Checked before decompression starts: a progressive file would otherwise
    // take its coefficient buffer first.
    if (std::string refused = decoding::CheckSize(info.image_width, info.image_height, limits);
        !refused.empty())
      return refused;
    if (static_cast<uint64_t>(info.image_width) * info.image_height >
        bytes.size() * kMaxJpegPixelsPerFileByte)
      return "the picture claims more pixels than its file can hold";
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    if (!StartDecompress(decoder, cmyk)) return Message(decoder);

    const uint64_t w = info.output_width;
    const uint64_t h = info.output_height;
    const unsigned components = static_cast<unsigned>(info.output_components);
    if (std::string refused = decoding::CheckSize(w, h, limits); !refused.empty()) return refused;
    if (components != (cmyk ? 4u : 3u)) return "libjpeg gave an unexpected pixel layout";
    std::vector<uint8_t> pixels(w * h * 4, 255);
    std::vector<uint8_t> row(w * components);
    bool complete = false;
    if (!ReadRows(decoder, pixels.data(), row.data(), cmyk, &complete)) return Message(decoder);
    if (!complete) return "the progressive picture ends before all of its scans";
    image.Width = static_cast<uint32_t>(w);
    image.Height = static_cast<uint32_t>(h);
    image.Data = std::move(pixels);
    return "";
  });
}

}  // namespace halvane
