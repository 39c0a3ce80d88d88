#include "app/Screenshot.h"

#include <GL/gl.h>
#include <png.h>

#include <vector>

#include "files/AtomicFile.h"

namespace halvane {

namespace {

void AppendToString(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

// pixels: GL's rows, bottom first, 3 bytes a pixel without padding.
bool EncodePng(const std::vector<unsigned char>& pixels, int width, int height, std::string& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return false;
  }
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)  // GL's first row is the bottom one
    rows[y] = const_cast<png_bytep>(pixels.data()) + static_cast<size_t>(height - 1 - y) * width * 3;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, &out, AppendToString, nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool SaveScreenshot(const std::string& fileName, int width, int height, std::string* error) {
  const auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("nothing to save: the frame is empty");
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  // The frames after this one find the pack alignment and read buffer as they were.
  GLint alignment = 4, readBuffer = GL_BACK;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glReadBuffer(static_cast<GLenum>(readBuffer));

  // The PNG is made in memory and written all or nothing, as ConDump's file:
  // a full disk or a file size limit leaves the old picture as it was.
  std::string encoded;
  if (!EncodePng(pixels, width, height, encoded)) return fail("could not encode the PNG for " + fileName);
  std::string reason;
  const TFileFault fault = ReplaceFileContents(fileName, encoded, &reason);
  if (fault != TFileFault::None) return fail(ReplaceFileMessage(fileName, fault, reason));
  return true;
}

}  // namespace halvane
