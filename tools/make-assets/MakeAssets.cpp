// halvane-make-assets: writes the program's data files (the hall model and its
// textures, the font, the console background and the particle) into a data
// folder, Data/ of the working folder unless one is given. The output is the
// same byte for byte on every run with the same libraries and fonts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/make-assets/AseWriter.h"
#include "tools/make-assets/FontGrid.h"
#include "tools/make-assets/HallModel.h"
#include "tools/make-assets/Textures.h"

namespace halvane::assets {
namespace {

namespace fs = std::filesystem;

// Debian's fonts-dejavu-core.
constexpr const char* kDefaultRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kDefaultBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

constexpr int kTextureSize = 256;
constexpr int kJpegQuality = 92;

struct TOptions {
  fs::path output = "Data";
  std::string regularFont = kDefaultRegularFont;
  std::string boldFont = kDefaultBoldFont;
};

void Usage() {
  std::fprintf(stderr,
               "usage: halvane-make-assets [--regular-font FILE] [--bold-font FILE] [DATA_FOLDER]\n"
               "Writes Models/, Textures/ and UI/ under DATA_FOLDER (default: Data).\n");
}

bool ParseOptions(int argc, char** argv, TOptions& options) {
  bool haveOutput = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--regular-font" || arg == "--bold-font") && i + 1 < argc) {
      (arg == "--regular-font" ? options.regularFont : options.boldFont) = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && !haveOutput) {
      options.output = arg;
      haveOutput = true;
    } else {
      return false;
    }
  }
  return true;
}

void Report(const fs::path& file) {
  std::printf("%s: %ju bytes\n", file.string().c_str(), std::uintmax_t(fs::file_size(file)));
}

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

void Run(const TOptions& options) {
  const fs::path models = options.output / "Models", textures = options.output / "Textures",
                 ui = options.output / "UI";
  for (const fs::path& folder : {models, textures, ui}) fs::create_directories(folder);

  const auto written = [](const fs::path& file) {
    Report(file);
    return file;
  };
  const auto jpeg = [&](const fs::path& file, const TImage& image, int quality) {
    WriteJPEG(file.string(), image, quality);
    written(file);
  };

  WriteText(models / "pillars2.ASE", WriteAse(MakeHall()));
  written(models / "pillars2.ASE");
  jpeg(textures / kMarbleTexture, MakeMarble(kTextureSize), kJpegQuality);
  jpeg(textures / kGraniteTexture, MakeGranite(kTextureSize), kJpegQuality);
  WriteBMP((textures / kStoneWallTexture).string(), MakeStoneWall(kTextureSize));
  written(textures / kStoneWallTexture);
  WriteTGA((textures / kFloorTexture).string(), MakeFloorTiles(kTextureSize), 24);
  written(textures / kFloorTexture);
  WriteTGA((textures / kOakTexture).string(), MakeWood(kTextureSize), 32);
  written(textures / kOakTexture);
  // Added onto the scene: near-black must stay black, so a high quality.
  jpeg(textures / "particle.JPG", MakeParticle(128), 98);

  WriteTGA((ui / "font.TGA").string(), MakeFontGrid(options.regularFont, options.boldFont, 512), 32);
  written(ui / "font.TGA");
  jpeg(ui / "conback.JPG", MakeConsoleBackground(512, 256), kJpegQuality);
}

}  // namespace
}  // namespace halvane::assets

int main(int argc, char** argv) {
  halvane::assets::TOptions options;
  if (!halvane::assets::ParseOptions(argc, argv, options)) {
    halvane::assets::Usage();
    return 2;
  }
  try {
    halvane::assets::Run(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "halvane-make-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
