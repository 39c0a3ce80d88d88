#include "app/Screenshot.h"

#include <GL/gl.h>

#include <vector>

#include "files/AtomicFile.h"
#include "ui/ImageEncoderPng.h"

namespace halvane {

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
  std::string encoded, reason;
  if (!EncodePNG(width, height, 3, pixels.data(), static_cast<uint64_t>(width) * 3, encoded, &reason))
    return fail("could not encode the PNG for " + fileName);
  const TFileFault fault = ReplaceFileContents(fileName, encoded, &reason);
  if (fault != TFileFault::None) return fail(ReplaceFileMessage(fileName, fault, reason));
  return true;
}

}  // namespace halvane
