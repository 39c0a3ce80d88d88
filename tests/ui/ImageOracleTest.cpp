// Every TGA and BMP fixture against ImageMagick: each file it decodes loads
// with its pixels (compared through a PNG it writes at test time), and each
// file it refuses is refused here too, with a reason.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "tests/support/GLTestContext.h"
#include "tests/support/RunCommand.h"
#include "tests/ui/ImageFiles.h"
#include "ui/ImageDecoders.h"

namespace halvane::test {
namespace {

bool HaveImageMagick() {
  static const bool have =
      RunCommand("convert", "-version 2>/dev/null").output.find("Version: ImageMagick") != std::string::npos;
  return have;
}

#define REQUIRE_IMAGEMAGICK()                                                                   \
  do {                                                                                          \
    HALVANE_REQUIRE_FIXTURES();                                                                 \
    if (!HaveImageMagick()) GTEST_SKIP() << "ImageMagick's convert is not installed; skipping"; \
  } while (0)

// Sound files ImageMagick refuses or misreads, each with a twin holding the
// same picture (a PNG, or a file of another layout that it reads right), or
// none: a true-colour TGA carrying a colour map it does not use, the OS/2
// header of 64 bytes, and greyscale TGA files of 16 bits (grey and alpha),
// which it reads as one grey of 16 bits.
const std::map<std::string, std::string> kImageMagickMisreads = {
    {"tga/image-rs/b5-unused-cmap.tga", "tga/image-rs/b5-noattrib.tga"},
    {"bmp/bmpsuite/q_pal8os2v2.bmp", "bmp/bmpsuite/g_pal8.bmp"},
    {"tga/pillow/200x32_la_bl_raw.tga", "tga/pillow/200x32_la.png"},
    {"tga/pillow/200x32_la_bl_rle.tga", "tga/pillow/200x32_la.png"},
    {"tga/pillow/200x32_la_tl_raw.tga", "tga/pillow/200x32_la.png"},
    {"tga/pillow/200x32_la_tl_rle.tga", "tga/pillow/200x32_la.png"},
    {"tga/pillow/la.tga", ""},
};

bool Decode(const std::string& path, TTextureImage& image, std::string* error) {
  return path.ends_with(".tga") ? DecodeTGA(path, image, {}, error) : DecodeBMP(path, image, {}, error);
}

// Channels and row length of a decoded TGA or BMP picture.
unsigned Channels(const TTextureImage& image) {
  return image.BitsPerPixel == 32 ? 4 : 3;
}
uint64_t RowBytes(const std::string& path, const TTextureImage& image) {
  const uint64_t tight = uint64_t{image.Width} * Channels(image);
  return path.ends_with(".bmp") ? (tight + 3) & ~uint64_t{3} : tight;
}

// Counts the samples of image that differ from the R, G, B, A picture rgba
// (top row first); alpha is compared unless checkAlpha is false. Colours
// widened from fewer than 8 bits may differ by 1: ImageMagick widens them to
// 16 bits first and rounds them to 8 differently by format.
int Mismatches(const std::string& path, const TTextureImage& image, const TBytes& rgba, bool checkAlpha) {
  const unsigned channels = Channels(image);
  const uint64_t rowBytes = RowBytes(path, image);
  int mismatches = 0;
  for (uint32_t y = 0; y < image.Height; ++y)
    for (uint32_t x = 0; x < image.Width; ++x) {
      const uint8_t* ours = &image.Data[(image.Height - 1 - y) * rowBytes + x * channels];
      const uint8_t* theirs = &rgba[(uint64_t{y} * image.Width + x) * 4];
      for (unsigned k = 0; k < 3; ++k) mismatches += std::abs(ours[k] - theirs[k]) > 1;
      const int alpha = channels == 4 ? ours[3] : 255;
      if (checkAlpha) mismatches += alpha != theirs[3];
    }
  return mismatches;
}

// ImageMagick's R, G, B, A pixels of path, top row first, with the picture's
// size; false when it refuses the file. (Its PNG output loses the alpha of
// some BMP files, its raw output does not; a TGA keeps its stored row order
// unless turned upright.)
bool ImageMagickPixels(const std::string& path, const std::string& dir, TBytes& rgba, uint32_t& w,
                       uint32_t& h) {
  const std::string raw = dir + "/oracle.rgba";
  std::filesystem::remove(raw);
  const TCommandResult run = RunCommand(
      "convert",
      ShellQuote(path) + " -auto-orient -depth 8 -print '%w %h' rgba:" + ShellQuote(raw) + " 2>/dev/null");
  if (run.status != 0 || std::sscanf(run.output.c_str(), "%u %u", &w, &h) != 2) return false;
  std::ifstream in(raw, std::ios::binary);
  rgba.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return rgba.size() == uint64_t{w} * h * 4;
}

TEST(ImageOracle, TgaAndBmpFixturesDecodeAsImageMagickDoesOrAreRefused) {
  REQUIRE_IMAGEMAGICK();
  const std::string root = FixturesDir() + "/images/";
  const std::string dir = TempDir();
  int loaded = 0, refused = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (!path.ends_with(".tga") && !path.ends_with(".bmp")) continue;
    const std::string name = std::filesystem::relative(entry.path(), root).string();
    SCOPED_TRACE(name);
    TTextureImage image;
    std::string error;
    const bool decoded = Decode(path, image, &error);
    TBytes rgba;
    uint32_t w = 0, h = 0;
    if (const auto twin = kImageMagickMisreads.find(name); twin != kImageMagickMisreads.end()) {
      ASSERT_TRUE(decoded) << error;
      ++loaded;
      if (twin->second.ends_with(".png")) {
        ASSERT_TRUE(ReadPNG(root + twin->second, rgba, w, h));
        EXPECT_EQ(Mismatches(path, image, rgba, true), 0) << "against " << twin->second;
      } else if (!twin->second.empty()) {
        TTextureImage twinImage;
        ASSERT_TRUE(Decode(root + twin->second, twinImage, nullptr));
        EXPECT_EQ(image.Data, twinImage.Data) << "against " << twin->second;
      }
      continue;
    }
    if (!ImageMagickPixels(path, dir, rgba, w, h)) {
      EXPECT_FALSE(decoded) << "ImageMagick refuses it";
      EXPECT_FALSE(error.empty());
      ++refused;
      continue;
    }
    ASSERT_TRUE(decoded) << error;
    ++loaded;
    ASSERT_EQ(image.Width, w);
    ASSERT_EQ(image.Height, h);
    ASSERT_EQ(image.Data.size(), RowBytes(path, image) * h);
    EXPECT_EQ(Mismatches(path, image, rgba, true), 0);
  }
  EXPECT_GT(loaded, 80);
  EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace halvane::test
