// TTexture on a real GL context: the upload formats and levels, the bound
// texture after a load, the loader choice by extension, the JPEG message box,
// the size limit of the context and the blend helpers.
#include <GL/gl.h>
#include <sys/stat.h>

#include <filesystem>

#include "render/MessageBox.h"
#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/GLTexture.h"

namespace halvane::test {
namespace {

// Loads generated picture files through TTexture and reads the result back from GL, so the checks
// see what really reached the context. Level and LevelPixels ask about whatever is bound to
// GL_TEXTURE_2D, so they rely on a load leaving its texture bound and must run before the next
// load or bind. SetUp starts a test with no texture bound and sends message boxes to boxes_, which
// the JPEG tests inspect. TearDown takes that sink away again.
class GLTextureTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    dir_ = TempDir();
    // The sink keeps a pointer to this fixture, so it must not outlive it; TearDown replaces it.
    // Caption and text are joined with a bar so that one comparison covers both.
    SetMessageBoxSink([this](const std::string& text, const std::string& caption) {
      boxes_.push_back(caption + "|" + text);
    });
    // Starting from name 0 makes Bound() depend only on what the test itself does.
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  // Drops the lambda that points at this fixture; a message box shown after the test would
  // otherwise append to a destroyed vector.
  void TearDown() override { SetMessageBoxSink({}); }

  // The start value -1 tells a query that GL rejected from a real answer of 0, which is what GL
  // reports as the width of a level that was never defined.
  static GLint Level(GLenum what, GLint level = 0) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &value);
    return value;
  }
  // Texture names are never negative, so -1 after a failed query matches neither 0 nor a real
  // name.
  static GLint Bound() {
    GLint id = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &id);
    return id;
  }
  // Level 0 of the bound texture as tightly packed bytes.
  static TBytes LevelPixels(GLenum format, int width, int height) {
    // Three bytes a pixel for anything but GL_RGBA: 5 x 3 in GL_RGB makes 45 bytes. The cast comes
    // first so that the product is computed in size_t.
    TBytes pixels(static_cast<size_t>(width) * height * (format == GL_RGBA ? 4 : 3));
    // With GL's default pack alignment of 4, the 15-byte rows of a 5-pixel-wide picture would be
    // written 16 bytes apart, which shifts the later rows and runs past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  std::string dir_;
  // Message boxes shown during the test, oldest first, as caption|text.
  std::vector<std::string> boxes_;
};

TEST_F(GLTextureTest, ConstructedEmpty) {
  TTexture texture;
  EXPECT_EQ(texture.GetID(), 0u);
  EXPECT_FALSE(texture.Mipmaps);
  EXPECT_TRUE(texture.Name.empty());
  EXPECT_TRUE(texture.Image.Data.empty());
  // A loaded BMP or JPEG also reports 0 here, so this value alone does not tell an empty image
  // from a filled one.
  EXPECT_EQ(texture.Image.BitsPerPixel, 0);
}

// Width 5 gives 15-byte rows, not a multiple of GL's default unpack
// alignment of 4: each row must still arrive intact.
TEST_F(GLTextureTest, Tga24UploadsRgbLevelAndStaysBound) {
  TBytes bgr(5 * 3 * 3);
  // The 45 values run from 0 to 220 without wrapping, so no two bytes are equal and a shifted row
  // or a swapped channel shows.
  for (size_t i = 0; i < bgr.size(); ++i) bgr[i] = static_cast<uint8_t>(i * 5);
  TTexture texture;
  ASSERT_TRUE(texture.LoadTGA(WriteFile(dir_, "a.tga", MakeTGA(5, 3, 24, bgr))));
  ASSERT_NE(texture.GetID(), 0u);
  EXPECT_TRUE(glIsTexture(texture.GetID()));
  EXPECT_EQ(Bound(), static_cast<GLint>(texture.GetID()));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH), 5);
  EXPECT_EQ(Level(GL_TEXTURE_HEIGHT), 3);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH, 1), 0) << "one level only";
  // GL's own default minifying filter uses mipmaps, which would leave a texture with one level
  // incomplete, so the load has to set GL_LINEAR itself.
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR);
  // Image.Data already holds RGB, so this compares the upload alone. Read with an alignment of 4,
  // the second row would start at byte 16 instead of 15 and no longer match.
  EXPECT_EQ(LevelPixels(GL_RGB, 5, 3), texture.Image.Data);
  GLint alignment = 0;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(alignment, 4) << "unpack alignment restored";
}

// One file is loaded twice, so Mipmaps is the only difference between the two results.
TEST_F(GLTextureTest, Tga32KeepsAlphaInOneLevelAndDropsItWithMipmaps) {
  TBytes bgra(4 * 4 * 4);
  for (size_t i = 0; i < bgra.size(); i += 4) bgra[i + 3] = 60;
  const std::string path = WriteFile(dir_, "a.tga", MakeTGA(4, 4, 32, bgra));

  TTexture single;
  ASSERT_TRUE(single.LoadTGA(path));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  // Byte 3 is the alpha of the first pixel.
  EXPECT_EQ(LevelPixels(GL_RGBA, 4, 4)[3], 60);

  TTexture mipmapped;
  mipmapped.Mipmaps = true;
  ASSERT_TRUE(mipmapped.LoadTGA(path));
  // The level checks that follow read the bound texture, so they mean nothing unless the second
  // load moved the binding away from the first texture.
  EXPECT_EQ(Bound(), static_cast<GLint>(mipmapped.GetID()));
  // The old-style component count serves as internal format here, and GL reports it back as the
  // number 3, not as GL_RGB.
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), 3) << "3 components";
  // GL fills in full alpha when a texture without alpha is read as RGBA, so 255 in place of the
  // file's 60 proves that the alpha was not stored.
  EXPECT_EQ(LevelPixels(GL_RGBA, 4, 4)[3], 255);
  // The sides halve from 4 to 2 to 1, so level 2 is the last one.
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH, 1), 2);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH, 2), 1);
  GLint filter = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
  EXPECT_EQ(filter, GL_LINEAR) << "level 0 is sampled even with mipmaps";
}

// A 3-pixel-wide BMP keeps its 3 padding bytes per row; GL gets the rows
// without them.
TEST_F(GLTextureTest, BmpRowsArriveWithoutTheirPadding) {
  const TBytes rgb = {10, 11, 12, 20, 21, 22, 30, 31, 32, 40, 41, 42, 50, 51, 52, 60, 61, 62};
  TTexture texture;
  // The mixed-case extension also checks that LoadFromFile picks the loader without regard to
  // case.
  ASSERT_TRUE(texture.LoadFromFile(WriteFile(dir_, "a.BmP", MakeBMP(3, 2, rgb))));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  EXPECT_EQ(LevelPixels(GL_RGB, 3, 2), rgb);
}

// A 32-bit BMP whose fourth bytes are set uploads them as alpha.
TEST_F(GLTextureTest, BmpWithAlphaUploadsRgba) {
  TBytes bytes = MakeBMP(1, 2, {0, 0, 0, 0, 0, 0});
  // Keeps only the 54 header bytes of the 24-bit file; the 32-bit pixels are appended below. The
  // header must be changed to match: 32 bits a pixel at offset 28 and a file size of 54 + 2 x 4 =
  // 62 at offset 2.
  bytes.resize(54);
  PutU16(bytes, 28, 32);
  PutU32(bytes, 2, 62);
  // Two rows of one pixel in the order B, G, R, alpha. The second alpha is 0 and must stay 0,
  // although the first one makes the picture count as having alpha.
  bytes.insert(bytes.end(), {3, 2, 1, 40, 6, 5, 4, 0});
  TTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(WriteFile(dir_, "alpha.bmp", bytes))) << texture.LoadError();
  EXPECT_EQ(texture.GetFormat(), static_cast<uint32_t>(GL_RGBA));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  EXPECT_EQ(LevelPixels(GL_RGBA, 1, 2), (TBytes{1, 2, 3, 40, 4, 5, 6, 0}));
}

TEST_F(GLTextureTest, JpegUploadsOpaqueRgb) {
  TTexture texture;
  ASSERT_TRUE(texture.LoadFromFile(WriteJPEG(dir_, "a.Jpg", 8, 8, TBytes(8 * 8 * 3, 200))));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH), 8);
  const TBytes pixels = LevelPixels(GL_RGBA, 8, 8);
  // JPEG is lossy, so the grey of 200 may come back slightly changed.
  EXPECT_NEAR(pixels[0], 200, 2);
  EXPECT_EQ(pixels[3], 255);
  EXPECT_TRUE(boxes_.empty());
}

TEST_F(GLTextureTest, WalTakesThePaletteFromItsOwnFolder) {
  std::filesystem::create_directories(dir_ + "/walls");
  TBytes palette(768, 0);
  // Entry 9 takes bytes 27 to 29. Entry 0 stays black, so the two indices 9 and 0 must give 90,
  // 91, 92 and then three zeros.
  palette[3 * 9] = 90, palette[3 * 9 + 1] = 91, palette[3 * 9 + 2] = 92;
  WriteFile(dir_ + "/walls", "palette.pal", palette);
  WriteFile(dir_ + "/walls", "brick.wal", MakeWAL(2, 1, {9, 0}));
  TTexture texture;
  // Backslashes in the path must work too. The palette exists only beside the WAL file, so looking
  // for it in the parent folder would fail.
  ASSERT_TRUE(texture.LoadFromFile(dir_ + "\\walls\\brick.wal"));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  EXPECT_EQ(LevelPixels(GL_RGB, 2, 1), (TBytes{90, 91, 92, 0, 0, 0}));
}

// Files that are real images but whose name the loader does not accept:
// nothing is read and no texture is made.
TEST_F(GLTextureTest, OtherExtensionsReturnFalseWithoutGL) {
  // A folder whose name ends in .jpg: the extension has to come from the file name, not from the
  // last dot of the whole path.
  std::filesystem::create_directories(dir_ + "/v1.jpg");
  const std::string jpeg = WriteJPEG(dir_, "a.jpeg", 8, 8, TBytes(8 * 8 * 3, 1));
  std::filesystem::copy_file(jpeg, dir_ + "/a.gif");
  std::filesystem::copy_file(jpeg, dir_ + "/v1.jpg/noext");
  GLuint marker = 0;
  glGenTextures(1, &marker);
  // With a texture other than 0 bound, a refused load that touched the binding would show, even
  // one that only unbinds.
  glBindTexture(GL_TEXTURE_2D, marker);
  for (const char* name : {"a.jpeg", "a.gif", "v1.jpg/noext", "a.jpg.", ""}) {
    TTexture texture;
    EXPECT_FALSE(texture.LoadFromFile(name[0] ? dir_ + "/" + name : std::string())) << name;
    EXPECT_EQ(texture.GetID(), 0u) << name;
    EXPECT_EQ(Bound(), static_cast<GLint>(marker)) << name;
    EXPECT_EQ(texture.LoadError(), "not a TGA, BMP, JPG, PNG or WAL file name") << name;
  }
  EXPECT_TRUE(boxes_.empty());
  glDeleteTextures(1, &marker);
}

TEST_F(GLTextureTest, OnlyAFailedJpegShowsAMessageBox) {
  TTexture texture;
  for (const char* name : {"none.tga", "none.bmp", "none.png", "none.wal"})
    EXPECT_FALSE(texture.LoadFromFile(dir_ + "/" + name));
  EXPECT_TRUE(boxes_.empty());
  const std::string missing = dir_ + "/none.jpg";
  EXPECT_FALSE(texture.LoadFromFile(missing));
  // Must stop the test here if no box was shown, since boxes_[0] is read next.
  ASSERT_EQ(boxes_.size(), 1u);
  EXPECT_EQ(boxes_[0], "BMP Unit|Couldn't load JPG - \"" + missing + "\"");
  EXPECT_EQ(texture.GetID(), 0u);
  texture.Bind();
  EXPECT_EQ(Bound(), 0) << "a texture that never loaded binds no texture";
}

// Data installed read-only still loads: every loader opens for reading only.
TEST_F(GLTextureTest, ReadOnlyFilesLoad) {
  // A folder of its own, because the loop below makes everything in it read-only, including the
  // palette that the WAL needs.
  std::filesystem::create_directories(dir_ + "/ro");
  WriteFile(dir_ + "/ro", "palette.pal", TBytes(768, 4));
  const std::string paths[] = {
      WriteFile(dir_ + "/ro", "a.tga", MakeTGA(1, 1, 24, {1, 2, 3})),
      WriteFile(dir_ + "/ro", "a.bmp", MakeBMP(1, 1, {1, 2, 3})),
      WriteJPEG(dir_ + "/ro", "a.jpg", 8, 8, TBytes(8 * 8 * 3, 1)),
      WriteFile(dir_ + "/ro", "a.png", EncodePNG({1, 1, 2, 8, false, {1, 2, 3}, {}, {}})),
      WriteFile(dir_ + "/ro", "a.wal", MakeWAL(1, 1, {0})),
  };
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(dir_ + "/ro"))
    ASSERT_EQ(chmod(entry.path().c_str(), 0444), 0);
  for (const std::string& path : paths) {
    TTexture texture;
    EXPECT_TRUE(texture.LoadFromFile(path)) << path << ": " << texture.LoadError();
    EXPECT_NE(texture.GetID(), 0u) << path;
  }
}

// PNG uploads like a TGA of the same depth: RGB, or RGBA whose alpha the
// mipmapped upload drops.
TEST_F(GLTextureTest, PngUploadsRgbOrRgbaLikeTga) {
  TTexture rgb;
  ASSERT_TRUE(
      rgb.LoadFromFile(WriteFile(dir_, "a.PNG", EncodePNG({3, 1, 2, 8, false, TBytes(9, 70), {}, {}}))));
  EXPECT_EQ(Bound(), static_cast<GLint>(rgb.GetID()));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGB);
  EXPECT_EQ(rgb.GetFormat(), static_cast<uint32_t>(GL_RGB));
  EXPECT_EQ(LevelPixels(GL_RGB, 3, 1), TBytes(9, 70)) << "3-byte rows arrive unskewed";

  // Grey with alpha, two samples a pixel. It has to be widened to RGBA, and as every sample is 60
  // the alpha must read back as 60.
  const TPngPicture grey{4, 4, 4, 8, false, TBytes(4 * 4 * 2, 60), {}, {}};
  TTexture single;
  ASSERT_TRUE(single.LoadFromFile(WriteFile(dir_, "b.png", EncodePNG(grey))));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), GL_RGBA);
  EXPECT_EQ(LevelPixels(GL_RGBA, 4, 4)[3], 60);
  TTexture mipmapped;
  mipmapped.Mipmaps = true;
  ASSERT_TRUE(mipmapped.LoadFromFile(dir_ + "/b.png"));
  EXPECT_EQ(Level(GL_TEXTURE_INTERNAL_FORMAT), 3);
  EXPECT_EQ(Level(GL_TEXTURE_WIDTH, 2), 1);
  EXPECT_TRUE(boxes_.empty());
}

// GL would refuse the upload and leave a texture that draws nothing; the
// load fails instead, before the pixels are read, and says why.
TEST_F(GLTextureTest, PictureBeyondTheLargestTextureFails) {
  const GLint largest = GetInteger(GL_MAX_TEXTURE_SIZE);
  ASSERT_GT(largest, 0);
  // One more than the context allows: with a limit of 16384 this is 16385. TGA stores its sides in
  // 16 bits, hence the type.
  const uint16_t side = static_cast<uint16_t>(largest + 1);
  TTexture texture;
  EXPECT_FALSE(texture.LoadFromFile(WriteFile(dir_, "wide.tga", MakeTGA(side, 1, 24, TBytes(side * 3, 5)))));
  EXPECT_EQ(texture.GetID(), 0u);
  EXPECT_EQ(texture.LoadError(), "the picture is " + std::to_string(side) +
                                     " x 1 pixels, larger than the largest texture (" +
                                     std::to_string(largest) + " pixels a side)");
  // Exactly the largest side must still load. The same object is used again, so the reason left by
  // the failure above has to be cleared as well.
  EXPECT_TRUE(
      texture.LoadFromFile(WriteFile(dir_, "edge.tga", MakeTGA(side - 1, 1, 24, TBytes(largest * 3, 5)))));
  EXPECT_EQ(texture.LoadError(), "");
}

TEST_F(GLTextureTest, BindUnbindAndDestructionReleaseTheName) {
  // Declared outside the block so that the name can still be tested once the texture is destroyed.
  GLuint id = 0;
  {
    TTexture texture;
    ASSERT_TRUE(texture.LoadTGA(WriteFile(dir_, "a.tga", MakeTGA(1, 1, 24, {1, 2, 3}))));
    id = texture.GetID();
    texture.Unbind();
    EXPECT_EQ(Bound(), 0);
    texture.Bind();
    EXPECT_EQ(Bound(), static_cast<GLint>(id));
    ASSERT_TRUE(texture.LoadTGA(WriteFile(dir_, "b.tga", MakeTGA(1, 1, 24, {4, 5, 6}))));
    // This would also fail if the second texture had been given the first one's name, so it shows
    // that the two names differ.
    EXPECT_FALSE(glIsTexture(id)) << "a second load replaces the first texture";
    id = texture.GetID();
  }
  EXPECT_FALSE(glIsTexture(id));
}

// The order of the cases matters: NoBlend only switches blending off, so its expected factors are
// the ones AdditiveBlend left behind. The marker texture shows that no helper touches the binding.
TEST_F(GLTextureTest, BlendHelpersSetOnlyTheBlendState) {
  const struct {
    const char* name;
    void (*helper)();
    GLboolean enabled;
    GLint source;
    GLint destination;
  } cases[] = {
      {"AlphaBlend", TTexture::AlphaBlend, GL_TRUE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"AdditiveBlend", TTexture::AdditiveBlend, GL_TRUE, GL_SRC_ALPHA, GL_ONE},
      {"NoBlend", TTexture::NoBlend, GL_FALSE, GL_SRC_ALPHA, GL_ONE},
  };
  GLuint marker = 0;
  glGenTextures(1, &marker);
  glBindTexture(GL_TEXTURE_2D, marker);
  for (const auto& c : cases) {
    c.helper();
    GLint source = 0, destination = 0;
    glGetIntegerv(GL_BLEND_SRC, &source);
    glGetIntegerv(GL_BLEND_DST, &destination);
    EXPECT_EQ(glIsEnabled(GL_BLEND), c.enabled) << c.name;
    EXPECT_EQ(source, c.source) << c.name;
    EXPECT_EQ(destination, c.destination) << c.name;
    EXPECT_EQ(Bound(), static_cast<GLint>(marker)) << c.name;
  }
  glDeleteTextures(1, &marker);
}

}  // namespace
}  // namespace halvane::test
