// halvane-tex FILE...: loads each image the way the engine loads a texture
// and prints "FILE: WxH FORMAT" (the upload format, RGB or RGBA) or
// "FILE: failed: REASON", so that a user can see which of a model's textures
// load and why not. Exit status 1 when any file failed.
#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "render/MessageBox.h"
#include "render/OffscreenGL.h"
#include "ui/GLTexture.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: halvane-tex FILE...\n");
    return 2;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::printf(
        "usage: halvane-tex FILE...\n"
        "Loads each image as the engine does (TGA, BMP, JPG, PNG, WAL with palette.pal in its folder) on\n"
        "an offscreen GL context and prints \"FILE: WxH RGB|RGBA\" or \"FILE: failed: REASON\"; exit status "
        "1\n"
        "when any failed.\n");
    return 0;
  }
  // The JPEG loader's message box goes to standard error.
  halvane::SetBatchMode(true);
  std::string error;
  const auto context = halvane::TOffscreenGL::Create(64, 64, &error);
  if (!context) {
    std::fprintf(stderr, "halvane-tex: no GL context: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    halvane::TTexture texture;
    if (texture.LoadFromFile(argv[i])) {
      std::printf("%s: %ux%u %s\n", argv[i], texture.Image.Width, texture.Image.Height,
                  texture.GetFormat() == GL_RGBA ? "RGBA" : "RGB");
    } else {
      std::printf("%s: failed: %s\n", argv[i], texture.LoadError().c_str());
      status = 1;
    }
    std::fflush(stdout);
  }
  return status;
}
