/*
 * Copies the frame from OpenGL into memory first and only then opens the file, so a rejected size
 * or path leaves no file behind. The pixels then go through libpng row by row. Failures leave
 * through one helper, which fills the optional error text and returns false. A GL context must be
 * current on the calling thread.
 */
#include "app/Screenshot.h"

#include <GL/gl.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace halvane {

bool SaveScreenshot(const std::string& fileName, int width, int height, std::string* error) {
  const auto fail = [&](const std::string& message) {
    if (error) *error = message;
    return false;
  };
  if (width <= 0 || height <= 0) return fail("nothing to save: the frame is empty");
  // Only a new name or a regular file: opening a FIFO for writing would wait for a reader.
  struct stat status {};
  // A failing stat, as for a new name, passes on to fopen, which reports real path errors.
  if (stat(fileName.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
    return fail("Cannot create file " + fileName + ": not a regular file");
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  // The frames after this one find the pack alignment and read buffer as they were.
  GLint alignment = 4, readBuffer = GL_BACK;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_READ_BUFFER, &readBuffer);
  // Rows must be packed tightly to fit the buffer: at width 3 a row is 9 bytes, but alignment 4
  // would pad it to 12 and write past the end.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glReadBuffer(static_cast<GLenum>(readBuffer));

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "wb"), std::fclose);
  if (!file) return fail("Cannot create file " + fileName);
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // info is also null when png is, so one test covers both failures.
  if (info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    return fail("could not start the PNG writer");
  }
  // The pointers run top-down, which flips the picture without copying it: with height 3, y 0
  // points at GL row 2 and y 2 at GL row 0.
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)  // GL's first row is the bottom one
    rows[y] = pixels.data() + static_cast<size_t>(height - 1 - y) * width * 3;
  // With no error handlers given, libpng reports a failure by jumping back here. file and rows are
  // built before this point, so the jump skips no destructor and the return releases them.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return fail("could not write " + fileName);
  }
  png_init_io(png, file.get());
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace halvane
