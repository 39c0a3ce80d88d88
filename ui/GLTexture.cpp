/*
 * Turns an image file into the one OpenGL texture a TTexture owns. LoadFromFile picks a loader by
 * extension; the loader has a decoder fill Image in plain memory, records the outcome through
 * Decoded, and passes Upload the formats and row alignment that fit the layout of Image.Data.
 * Upload stores the new name in Image.ID, which Bind uses and the destructor deletes.
 */
#include "ui/GLTexture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "math/TextCase.h"
#include "render/MessageBox.h"

namespace halvane {

namespace {

std::string UpperExtension(const std::string& fileName) {
  const size_t separator = fileName.find_last_of("\\/");
  const size_t dot = fileName.rfind('.');
  // A dot counts only after the last separator: "maps.old/sky" has its dot at 4 and its separator
  // at 8, so it has no extension and matches no loader.
  if (dot == std::string::npos || (separator != std::string::npos && dot < separator)) return {};
  return UpperCase(std::string_view(fileName).substr(dot));
}

}  // namespace

TTexture::~TTexture() {
  if (Image.ID != 0) {
    const GLuint id = Image.ID;
    glDeleteTextures(1, &id);
  }
}

bool TTexture::LoadFromFile(const std::string& fileName) {
  const std::string extension = UpperExtension(fileName);
  if (extension == ".JPG") return LoadJPG(fileName);
  if (extension == ".BMP") return LoadBMP(fileName);
  if (extension == ".TGA") return LoadTGA(fileName);
  if (extension == ".PNG") return LoadPNG(fileName);
  if (extension == ".WAL") {
    const size_t separator = fileName.find_last_of("\\/");
    // The separator stays in the folder, so "textures/wall.wal" gives "textures/palette.pal"; a
    // bare file name gives just "palette.pal".
    const std::string folder =
        separator == std::string::npos ? std::string() : fileName.substr(0, separator + 1);
    return LoadWAL(fileName, folder + "palette.pal");
  }
  loadError_ = "not a TGA, BMP, JPG, PNG or WAL file name";
  return false;
}

TImageLimits TTexture::ContextLimits() {
  TImageLimits limits;
  GLint side = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
  // When the query leaves side at 0, the default MaxSide stays; a limit of 0 would refuse every
  // picture.
  if (side > 0) limits.MaxSide = static_cast<uint32_t>(side);
  return limits;
}

// The loaders pass the same string to the decoder and to this call. Taking reason by reference
// makes that work: it is read here, after the decoder has filled it, whatever order the arguments
// are evaluated in.
bool TTexture::Decoded(bool decoded, const std::string& reason) {
  loadError_ = decoded ? std::string() : reason;
  return decoded;
}

bool TTexture::LoadTGA(const std::string& fileName) {
  std::string reason;
  if (!Decoded(DecodeTGA(fileName, Image, ContextLimits(), &reason), reason)) return false;
  const GLenum format = Image.BitsPerPixel == 32 ? GL_RGBA : GL_RGB;
  return Upload(format, format, 1);
}

bool TTexture::LoadBMP(const std::string& fileName) {
  std::string reason;
  if (!Decoded(DecodeBMP(fileName, Image, ContextLimits(), &reason), reason)) return false;
  // BMP rows are padded to 4 bytes, which is GL's own unpack layout.
  const GLenum format = Image.BitsPerPixel == 32 ? GL_RGBA : GL_RGB;
  return Upload(format, format, 4);
}

bool TTexture::LoadJPG(const std::string& fileName) {
  std::string reason;
  if (!Decoded(DecodeJPG(fileName, Image, ContextLimits(), &reason), reason)) {
    if (!QuietFailures) ShowMessageBox("Couldn't load JPG - \"" + fileName + "\"", "BMP Unit");
    return false;
  }
  // The decoder writes four bytes a pixel with a constant 255 as the last, so the data is read as
  // GL_RGBA while the texture is asked to store only RGB.
  return Upload(GL_RGB, GL_RGBA, 1);
}

bool TTexture::LoadPNG(const std::string& fileName) {
  std::string reason;
  if (!Decoded(DecodePNG(fileName, Image, ContextLimits(), &reason), reason)) return false;
  const GLenum format = Image.BitsPerPixel == 32 ? GL_RGBA : GL_RGB;
  return Upload(format, format, 1);
}

bool TTexture::LoadWAL(const std::string& fileName, const std::string& paletteFileName) {
  std::string reason;
  return Decoded(DecodeWAL(fileName, paletteFileName, Image, ContextLimits(), &reason), reason) &&
         Upload(GL_RGB, GL_RGB, 1);
}

bool TTexture::Upload(int internalFormat, int format, int rowAlignment) {
  // A second load replaces the texture instead of leaking the first name.
  if (Image.ID != 0) {
    const GLuint old = Image.ID;
    glDeleteTextures(1, &old);
    Image.ID = 0;
  }
  GLuint id = 0;
  glGenTextures(1, &id);
  Image.ID = id;
  glBindTexture(GL_TEXTURE_2D, id);
  // GL's default minifying filter needs a full set of mipmaps; without this line a texture of one
  // level would be incomplete and not be sampled.
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Tightly packed rows of 3 bytes are not 4-byte aligned; with GL's default
  // alignment the upload would skew the picture and read past Data.
  GLint savedAlignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &savedAlignment);
  glPixelStorei(GL_UNPACK_ALIGNMENT, rowAlignment);
  const GLsizei width = static_cast<GLsizei>(Image.Width);
  const GLsizei height = static_cast<GLsizei>(Image.Height);
  // Stays 0 on the single-level path, so the failure branch below runs only for an error code from
  // GLU.
  GLint mipmapResult = 0;
  if (Mipmaps) {
    mipmapResult = gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, static_cast<GLenum>(format),
                                     GL_UNSIGNED_BYTE, Image.Data.data());
  } else {
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, static_cast<GLenum>(format),
                 GL_UNSIGNED_BYTE, Image.Data.data());
  }
  // Unpack alignment is context-wide state, so it is put back before the result is checked, on
  // failure too.
  glPixelStorei(GL_UNPACK_ALIGNMENT, savedAlignment);
  if (mipmapResult != 0) {
    // GLU scales and copies the picture for every level; out of memory, it
    // made nothing worth keeping.
    loadError_ = std::string("the mipmaps could not be built: ") +
                 reinterpret_cast<const char*>(gluErrorString(static_cast<GLenum>(mipmapResult)));
    glDeleteTextures(1, &id);
    // With the name cleared, the destructor does not delete it again and Bind binds texture 0.
    Image.ID = 0;
    return false;
  }
  format_ = static_cast<uint32_t>(format);
  return true;
}

void TTexture::Bind() {
  glBindTexture(GL_TEXTURE_2D, Image.ID);
}

void TTexture::Unbind() {
  glBindTexture(GL_TEXTURE_2D, 0);
}

void TTexture::AlphaBlend() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void TTexture::AdditiveBlend() {
  glEnable(GL_BLEND);
  // The destination factor of 1 keeps what is already drawn and adds the source scaled by its
  // alpha, so overlapping pieces brighten each other.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
}

void TTexture::NoBlend() {
  glDisable(GL_BLEND);
}

}  // namespace halvane
