// halvane-tex FILE... [--png OUT]: loads each image the way the engine loads
// a texture and prints "FILE: WxH FORMAT" (the upload format, RGB or RGBA) or
// "FILE: failed: REASON", so that a user can see which of a model's textures
// load and why not; with --png, the one FILE's picture as uploaded is written
// to OUT, so that one can see what was read. Exit status 1 when any file
// failed, 2 for a wrong command line.
#include <GL/gl.h>

#include <signal.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "files/AtomicFile.h"
#include "render/MessageBox.h"
#include "render/OffscreenGL.h"
#include "ui/GLTexture.h"
#include "ui/ImageEncoderPng.h"

namespace {

constexpr const char* kUsage = "usage: halvane-tex FILE... [--png OUT]\n";

// The window system takes SIGINT and SIGTERM for its quit event, which
// nothing here reads; the tool stops on them as any command-line tool does,
// or keeps them ignored when it was started so.
class TSignalDispositions {
 public:
  TSignalDispositions() {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], nullptr, &saved_[i]);
  }
  void Restore() const {
    for (size_t i = 0; i < kSignals.size(); ++i) sigaction(kSignals[i], &saved_[i], nullptr);
  }

 private:
  static constexpr std::array<int, 2> kSignals = {SIGINT, SIGTERM};
  std::array<struct sigaction, 2> saved_{};
};

// The texture's pixels as uploaded, last row at the top, written to path.
bool WritePicture(const halvane::TTexture& texture, const std::string& path, std::string* error) {
  const halvane::TTextureImage& image = texture.Image;
  const unsigned channels = texture.GetFormat() == GL_RGBA ? 4 : 3;
  std::string bytes;
  if (!halvane::EncodePNG(image.Width, image.Height, channels, image.Data.data(),
                          image.Data.size() / image.Height, bytes, error))
    return false;
  return halvane::ReplaceFileContents(path, bytes, error) == halvane::TFileFault::None;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> files;
  std::string pngPath;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::printf(
          "%s"
          "Loads each image as the engine does (TGA, BMP, JPG, PNG, WAL with palette.pal in its folder) on\n"
          "an offscreen GL context and prints \"FILE: WxH RGB|RGBA\" or \"FILE: failed: REASON\"; exit "
          "status 1\n"
          "when any failed.\n"
          "  --png OUT  writes the one FILE's picture as it was uploaded to OUT as a PNG, the texture's "
          "last\n"
          "             row at the top (a WAL's rows are uploaded top row first, so it shows upside down)\n",
          kUsage);
      return 0;
    }
    if (std::strcmp(argv[i], "--png") == 0) {
      if (i + 1 == argc || !pngPath.empty()) {
        std::fprintf(stderr, "halvane-tex: --png takes one OUT file\n%s", kUsage);
        return 2;
      }
      pngPath = argv[++i];
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty() || (!pngPath.empty() && files.size() != 1)) {
    std::fprintf(stderr, "%s%s", files.empty() ? "" : "halvane-tex: --png writes one FILE\n", kUsage);
    return 2;
  }
  // The JPEG loader's message box goes to standard error.
  halvane::SetBatchMode(true);
  const TSignalDispositions signals;
  std::string error;
  const auto context = halvane::TOffscreenGL::Create(64, 64, &error);
  signals.Restore();
  if (!context) {
    std::fprintf(stderr, "halvane-tex: no GL context: %s\n", error.c_str());
    return 1;
  }
  int status = 0;
  for (const std::string& file : files) {
    halvane::TTexture texture;
    if (texture.LoadFromFile(file)) {
      std::printf("%s: %ux%u %s\n", file.c_str(), texture.Image.Width, texture.Image.Height,
                  texture.GetFormat() == GL_RGBA ? "RGBA" : "RGB");
      if (!pngPath.empty() && !WritePicture(texture, pngPath, &error)) {
        std::fprintf(stderr, "halvane-tex: could not write %s: %s\n", pngPath.c_str(), error.c_str());
        status = 1;
      }
    } else {
      std::printf("%s: failed: %s\n", file.c_str(), texture.LoadError().c_str());
      status = 1;
    }
    std::fflush(stdout);
  }
  return status;
}
