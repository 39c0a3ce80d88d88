// TGLFont and the overlay routines on a real context: metrics, glyph quads
// and advance read back as pixels, glyph sets, the fade steps on an injected
// clock, and the font image failure.
#include <GL/gl.h>

#include <algorithm>
#include <filesystem>

#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/GLText.h"

namespace halvane::test {
namespace {

class GLTextTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    fontFile_ = WriteFile(TempDir(), "font.TGA", MakeFontTGA());
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    SetOrtho2D(256, 256);
    Clear();
  }
  void TearDown() override { ResetDrawState(); }
  static void Clear() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // A pixel in overlay coordinates (y down from the top).
  static std::vector<uint8_t> At(int x, int y) { return ReadPixel(x, 255 - y); }
  // A font that does not fade, so that its alpha stays 127.
  std::unique_ptr<TGLFont> MakeFont() {
    auto font = std::make_unique<TGLFont>(fontFile_);
    font->SetFade(2);
    return font;
  }

  std::string fontFile_;
};

TEST_F(GLTextTest, MetricsFollowTheScreenSize) {
  const struct {
    int width, height, charWidth, charHeight;
  } cases[] = {{640, 480, 16, 16}, {800, 600, 20, 20}, {1024, 768, 25, 25}, {320, 200, 8, 6}};
  for (const auto& c : cases) {
    ScreenWidth = c.width;
    ScreenHeight = c.height;
    TGLFont font(fontFile_);
    EXPECT_EQ(CharWidth, c.charWidth) << c.width;
    EXPECT_EQ(CharHeight, c.charHeight) << c.height;
  }
}

TEST_F(GLTextTest, ConstructedState) {
  TGLFont font(fontFile_);
  EXPECT_EQ(font.Colour, MakePackedColor(127, 127, 127, 127));
  EXPECT_EQ(font.FadeInterval, 5u);
  EXPECT_EQ(font.FadeMode, 0);
  EXPECT_FALSE(font.FadeDone);
  EXPECT_EQ(font.LastTick, 0u);
  EXPECT_FALSE(font.GridMode);
  EXPECT_FALSE(font.Texture.Mipmaps);
  EXPECT_TRUE(glIsList(font.ListBase));
  EXPECT_TRUE(glIsList(font.ListBase + 255));
}

TEST_F(GLTextTest, MissingOrNonTgaImageRaises) {
  const std::string dir = TempDir();
  const std::string jpg = WriteJPEG(dir, "font.jpg", 16, 16, TBytes(16 * 16 * 3, 9));
  for (const std::string& name : {dir + "/none.TGA", jpg}) {
    try {
      TGLFont font(name);
      FAIL() << name;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "Could not load font texture") << name;
    }
  }
}

// Each glyph list draws a CharWidth x CharHeight quad (twice as tall after
// Print's scale) showing its grid cell upright, then moves the pen by 14.
TEST_F(GLTextTest, GlyphQuadsAndAdvance) {
  auto font = MakeFont();
  glLoadIdentity();
  glCallList(font->ListBase + 33);
  GLfloat matrix[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
  EXPECT_FLOAT_EQ(matrix[12], 14.0f);
  EXPECT_FLOAT_EQ(matrix[13], 0.0f);

  Clear();
  font->Print(10, 20, 0, "AB");
  // "A" is glyph 33 from x 10 to 26, "B" glyph 34 from x 24 to 40; both 32
  // rows tall from y 20.
  EXPECT_EQ(At(13, 24), (std::vector<uint8_t>{33, 250, 250, 255})) << "top left of A";
  EXPECT_EQ(At(22, 47), (std::vector<uint8_t>{33, 50, 50, 255})) << "bottom right of A";
  EXPECT_EQ(At(25, 30)[0], 34) << "B overlaps the last columns of A";
  EXPECT_EQ(At(37, 47), (std::vector<uint8_t>{34, 50, 50, 255}));
  EXPECT_EQ(At(41, 30)[0], 0) << "nothing right of B";
  EXPECT_EQ(At(13, 53)[0], 0) << "nothing below the glyphs";
  EXPECT_EQ(At(13, 18)[0], 0) << "nothing above the glyphs";
}

TEST_F(GLTextTest, GridModeCountsInCharacterCells) {
  auto font = MakeFont();
  font->GridMode = true;
  font->Print(2, 3, 0, "A");
  // Column 2 starts at x 32; row 3 at y 3 x 16 x 2 = 96.
  EXPECT_EQ(At(34, 98)[0], 33);
  EXPECT_EQ(At(30, 98)[0], 0);
  EXPECT_EQ(At(34, 94)[0], 0);
}

TEST_F(GLTextTest, GlyphSets) {
  auto font = MakeFont();
  const struct {
    unsigned charSet;
    unsigned char code;
    int glyph;  // -1: nothing drawn
  } cases[] = {
      {0, ' ', 0},   {0, 'A', 33},  {0, 160, 128}, {0, 255, 223}, {0, 31, -1},  {0, 9, -1},
      {1, ' ', 128}, {1, 'A', 161}, {5, 'A', 161}, {1, 159, 255}, {1, 160, -1}, {1, 255, -1},
  };
  for (const auto& c : cases) {
    Clear();
    const char text[2] = {static_cast<char>(c.code), 0};
    font->Print(0, 0, c.charSet, text);
    const auto pixel = At(4, 4);
    if (c.glyph < 0) {
      EXPECT_EQ(pixel[3], 0) << "set " << c.charSet << " code " << int(c.code);
    } else {
      EXPECT_EQ(pixel[0], c.glyph) << "set " << c.charSet << " code " << int(c.code);
      EXPECT_EQ(pixel[3], 255) << "set " << c.charSet << " code " << int(c.code);
    }
  }
}

TEST_F(GLTextTest, PrintLeavesBlendTextureAndWhite) {
  auto font = MakeFont();
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  font->Print(0, 0, 0, "");
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  for (float c : colour) EXPECT_FLOAT_EQ(c, 1.0f);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLint bound = 0, source = 0, destination = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  EXPECT_EQ(bound, static_cast<GLint>(font->Texture.GetID()));
  EXPECT_EQ(source, GL_SRC_ALPHA);
  EXPECT_EQ(destination, GL_ONE_MINUS_SRC_ALPHA);
  EXPECT_EQ(At(4, 4)[3], 0) << "an empty text draws nothing";
}

TEST_F(GLTextTest, TextEndsAtItsFirstZeroByte) {
  auto font = MakeFont();
  font->Print(0, 0, 0, std::string_view("A\0B", 3));
  EXPECT_EQ(At(4, 4)[0], 33);
  EXPECT_EQ(At(20, 4)[3], 0);
}

TEST_F(GLTextTest, AlphaOfTheColourBlendsTheText) {
  auto font = MakeFont();
  font->Colour = MakePackedColor(127, 127, 127, 64);
  font->Print(0, 0, 0, "~");  // glyph 94
  const auto pixel = At(4, 4);
  EXPECT_NEAR(pixel[0], 94 * 64 / 127, 2);
  EXPECT_NEAR(pixel[1], 250 * 64 / 127, 2);
}

// The program's own font image: "A" leaves bright pixels in its cell, the
// space character none, in both glyph sets.
TEST_F(GLTextTest, ProgramFontAssetDrawsText) {
  const std::string path = SourceDir() + "/Data/UI/font.TGA";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no " << path << " in this checkout";
  TGLFont font(path);
  font.SetFade(2);
  const auto brightest = [] {
    const std::vector<uint8_t> cell = ReadPixels(0, 256 - 32, 16, 32);
    uint8_t best = 0;
    for (size_t i = 0; i < cell.size(); i += 4) best = std::max(best, cell[i]);
    return best;
  };
  for (unsigned charSet : {0u, 1u}) {
    Clear();
    font.Print(0, 0, charSet, "A");
    EXPECT_GT(brightest(), 128) << "set " << charSet;
    Clear();
    font.Print(0, 0, charSet, " ");
    EXPECT_LT(brightest(), 16) << "set " << charSet;
  }
  TTexture background;
  EXPECT_TRUE(background.LoadFromFile(SourceDir() + "/Data/UI/conback.JPG"));
}

// The clock a test controls: each Print reads it once when a step may run.
class FadeTest : public GLTextTest {
 protected:
  void SetUp() override {
    GLTextTest::SetUp();
    font_ = std::make_unique<TGLFont>(fontFile_);
    font_->Clock = [this] { return now_; };
  }
  uint32_t now_ = 0;
  std::unique_ptr<TGLFont> font_;
};

TEST_F(FadeTest, FadeOutStepsOncePerElapsedInterval) {
  font_->SetFade(0);
  const struct {
    uint32_t now;
    int alpha;
  } steps[] = {
      {0, 127},    // 0 ms since LastTick 0: not yet
      {5, 126},    // 5 ms: one step
      {9, 126},    // 4 ms since the previous Print
      {13, 126},   // 4 ms again: LastTick moved at 9, so still no step
      {18, 125},   // 5 ms
      {100, 124},  // a long pause is still one step
  };
  for (const auto& s : steps) {
    now_ = s.now;
    font_->Print(0, 0, 0, "A");
    EXPECT_EQ(font_->Alpha(), s.alpha) << s.now;
    EXPECT_FALSE(font_->FadeDone) << s.now;
  }
}

TEST_F(FadeTest, FadedOutFontDrawsNothingAndKeepsTheColour) {
  font_->Colour = MakePackedColor(127, 127, 127, 1);
  font_->SetFade(0);
  now_ = 10;
  font_->Print(0, 0, 0, "A");
  EXPECT_EQ(font_->Alpha(), 0);
  EXPECT_FALSE(font_->FadeDone);
  now_ = 20;
  font_->Print(0, 0, 0, "A");
  EXPECT_TRUE(font_->FadeDone) << "the step after alpha 0 ends the fade";

  Clear();
  glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
  now_ = 30;
  font_->Print(0, 0, 0, "A");
  EXPECT_EQ(At(4, 4)[3], 0);
  GLfloat colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(colour[0], 0.5f) << "no colour reset";
}

TEST_F(FadeTest, FadeInFromFullAlphaOnlyEndsTheFade) {
  font_->SetFade(1);
  now_ = 5;
  font_->Print(0, 0, 0, "A");
  EXPECT_TRUE(font_->FadeDone);
  EXPECT_EQ(font_->Alpha(), 127);

  font_->Colour = MakePackedColor(127, 127, 127, 125);
  font_->SetFade(1);
  for (uint32_t t : {10u, 15u, 20u}) {
    now_ = t;
    font_->Print(0, 0, 0, "A");
  }
  EXPECT_EQ(font_->Alpha(), 127);
  EXPECT_TRUE(font_->FadeDone);
}

TEST_F(FadeTest, WrappedClockAndOtherModes) {
  font_->LastTick = 0xFFFFFFFEu;
  EXPECT_TRUE(font_->Elapsed(3)) << "5 ms across the wrap";
  EXPECT_EQ(font_->LastTick, 3u);
  EXPECT_FALSE(font_->Elapsed(7));
  EXPECT_EQ(font_->LastTick, 7u) << "moved even when false";

  font_->SetFade(2);
  now_ = 1000;
  font_->Print(0, 0, 0, "A");
  EXPECT_EQ(font_->Alpha(), 127);
  EXPECT_FALSE(font_->FadeDone);
}

}  // namespace
}  // namespace halvane::test
