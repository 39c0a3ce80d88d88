// TTexture: one OpenGL 2D texture read from a TGA, BMP, JPEG, PNG or WAL file,
// with the blend-state helpers every drawing module uses. Owned by the font,
// the console, billboards, particles and the ASE mesh; all calls need the
// current GL context.
#pragma once

#include <string>

#include "ui/ImageDecoders.h"

namespace halvane {

class TTexture {
 public:
  TTexture() = default;
  virtual ~TTexture();  // deletes the GL texture
  TTexture(const TTexture&) = delete;
  TTexture& operator=(const TTexture&) = delete;

  // Picks the loader by the extension (".JPG", ".BMP", ".TGA", ".PNG",
  // ".WAL", any letter case); a WAL takes "palette.pal" from its own folder.
  // Any other extension returns false without reading or touching GL. On
  // success the new texture is left bound to GL_TEXTURE_2D. A picture wider
  // or higher than the context's largest texture, or beyond the decoders'
  // pixel budget, fails before its pixels are read.
  bool LoadFromFile(const std::string& fileName);
  bool LoadTGA(const std::string& fileName);
  bool LoadBMP(const std::string& fileName);
  // Shows "Couldn't load JPG - "NAME"" when the file cannot be decoded,
  // unless QuietFailures is set.
  bool LoadJPG(const std::string& fileName);
  // RGB or RGBA like a TGA of 24 or 32 bits.
  bool LoadPNG(const std::string& fileName);
  bool LoadWAL(const std::string& fileName, const std::string& paletteFileName);

  // Why the last load failed ("" after a success), for tools and start-up
  // messages: the decoder's reason, such as "a FIFO, not a file".
  const std::string& LoadError() const { return loadError_; }

  uint32_t GetID() const { return Image.ID; }
  // The pixel format of the last upload (GL_RGB or GL_RGBA), 0 before one.
  uint32_t GetFormat() const { return format_; }

  virtual void Bind();    // binds ID (0 for a texture that never loaded)
  virtual void Unbind();  // binds texture 0

  // Global blend state only; they do not look at the texture.
  static void AlphaBlend();     // GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA: font text
  static void AdditiveBlend();  // GL_SRC_ALPHA, GL_ONE: console background, particles
  static void NoBlend();        // blending off: the mesh

  TTextureImage Image;
  bool Mipmaps = false;  // set before loading: gluBuild2DMipmaps instead of one level
  // Set before loading by a caller that reports LoadError itself: no loader
  // shows a message box.
  bool QuietFailures = false;
  std::string Name;  // not used here; the ASE mesh keeps the file name in it

 private:
  // The decoders' limits with this context's largest texture side.
  static TImageLimits ContextLimits();
  // Keeps the decoder's reason on failure.
  bool Decoded(bool decoded, const std::string& reason);
  // Creates the GL texture from Image.Data and leaves it bound; false (with
  // no texture made) when GLU cannot build the mipmaps.
  bool Upload(int internalFormat, int format, int rowAlignment);

  uint32_t format_ = 0;
  std::string loadError_;
};

}  // namespace halvane
