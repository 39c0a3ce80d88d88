// halvane-make-assets: writes the program's data files (the hall model and its
// textures, the font, the console background and the particle, and the
// example courtyard with its textures beside it) into a data folder, Data/ of
// the working folder unless one is given. The output is the
// same byte for byte on every run with the same libraries and fonts.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "tools/make-assets/AseWriter.h"
#include "tools/make-assets/CourtyardModel.h"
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
               "Writes Models/, Textures/, UI/ and Examples/ under DATA_FOLDER (default: Data).\n");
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

void WriteText(const std::string& fileName, const std::string& text) {
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
  if (!out) throw std::runtime_error("cannot write " + fileName);
}

void Run(const TOptions& options) {
  const fs::path models = options.output / "Models", textures = options.output / "Textures",
                 ui = options.output / "UI", courtyard = options.output / "Examples" / "Courtyard";
  for (const fs::path& folder : {models, textures, ui, courtyard}) fs::create_directories(folder);

  // Each step writes one file; the list says what is written where.
  const auto make = [](const fs::path& file, const auto& write) {
    write(file.string());
    Report(file);
  };
  const auto jpeg = [&](const fs::path& file, const TImage& image, int quality) {
    make(file, [&](const std::string& name) { WriteJPEG(name, image, quality); });
  };
  const auto tga = [&](const fs::path& file, const TImage& image, int bits) {
    make(file, [&](const std::string& name) { WriteTGA(name, image, bits); });
  };
  const auto png = [&](const fs::path& file, const TImage& image) {
    make(file, [&](const std::string& name) { WritePNG(name, image); });
  };

  make(models / "pillars2.ASE", [](const std::string& name) { WriteText(name, WriteAse(MakeHall())); });
  jpeg(textures / kMarbleTexture, MakeMarble(kTextureSize), kJpegQuality);
  jpeg(textures / kGraniteTexture, MakeGranite(kTextureSize), kJpegQuality);
  make(textures / kStoneWallTexture,
       [](const std::string& name) { WriteBMP(name, MakeStoneWall(kTextureSize)); });
  tga(textures / kFloorTexture, MakeFloorTiles(kTextureSize), 24);
  tga(textures / kOakTexture, MakeWood(kTextureSize), 32);
  // Added onto the scene: near-black must stay black, so a high quality.
  jpeg(textures / "particle.JPG", MakeParticle(128), 98);

  tga(ui / "font.TGA", MakeFontGrid(options.regularFont, options.boldFont, 512), 32);
  jpeg(ui / "conback.JPG", MakeConsoleBackground(512, 256), kJpegQuality);

  // The example of a user's own export: its textures beside it, none of
  // them in Textures/.
  make(courtyard / "courtyard.ASE",
       [](const std::string& name) { WriteText(name, WriteAse(MakeCourtyard())); });
  png(courtyard / kCobblesTexture, MakeCobbles(kTextureSize));
  png(courtyard / kWaterTexture, MakeWater(kTextureSize));
  tga(courtyard / kBrickTexture, MakeBrick(kTextureSize), 24);
  tga(courtyard / kDoorTexture, MakeWood(kTextureSize), 32);
  jpeg(courtyard / kFountainStoneTexture, MakeMarble(kTextureSize), kJpegQuality);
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
