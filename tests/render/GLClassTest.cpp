/*
 * Covers pixel format requests, palettes, display mode changes and the creation of an OpenGL
 * context. The mode tests pass a FakeDisplay to SetDisplayMode or TOpenGL and then read back what
 * it recorded, so no real screen mode is involved. The last test makes a real context, for which
 * Application must be initialised first. DoubleBuffer and ColorIndex are globals shared between
 * tests, so a test that changes them has to end with true and false again.
 */
#include "render/GLClass.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "render/Application.h"
#include "render/Window.h"

namespace halvane::test {
namespace {

TEST(PixelFormatTest, DefaultRequestIsDoubleBufferedRgba16With16Depth8Stencil) {
  const TPixelFormatDescriptor pfd = PixelFormatRequest();
  EXPECT_EQ(pfd.nSize, 40);
  EXPECT_EQ(pfd.nVersion, 1);
  // Double buffer (1), draw to window (4) and support OpenGL (0x20); without double buffering it
  // is 0x24.
  EXPECT_EQ(pfd.dwFlags, 0x25u);
  EXPECT_EQ(pfd.iPixelType, PFD_TYPE_RGBA);
  EXPECT_EQ(pfd.cColorBits, 16);
  EXPECT_EQ(pfd.cDepthBits, 16);
  EXPECT_EQ(pfd.cStencilBits, 8);
  EXPECT_EQ(pfd.cAlphaBits, 0);
  EXPECT_EQ(pfd.cAccumBits, 0);
}

TEST(PixelFormatTest, SettingsShapeTheRequest) {
  DoubleBuffer = false;
  ColorIndex = true;
  const TPixelFormatDescriptor pfd = PixelFormatRequest();
  // Put back before the checks, since the default request depends on both globals.
  DoubleBuffer = true;
  ColorIndex = false;
  EXPECT_EQ(pfd.dwFlags, 0x24u);
  EXPECT_EQ(pfd.iPixelType, PFD_TYPE_COLORINDEX);
}

TEST(PaletteTest, ThreeThreeTwoLayoutSpreadsEachChannelOverTheByte) {
  TPixelFormatDescriptor pfd;
  pfd.cColorBits = 8;
  pfd.cRedBits = 3;
  pfd.cRedShift = 0;
  pfd.cGreenBits = 3;
  pfd.cGreenShift = 3;
  pfd.cBlueBits = 2;
  pfd.cBlueShift = 6;
  const TLogPalette palette = ComputePalette(pfd);
  ASSERT_EQ(palette.palPalEntry.size(), 256u);
  EXPECT_EQ(palette.palVersion, 0x300);
  // Each level is i * 255 / 7 with the fraction dropped: level 2 is 72.86, stored as 72. Blue has
  // two bits, so its step is 255 / 3 = 85.
  const std::vector<int> reds = {0, 36, 72, 109, 145, 182, 218, 255};
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(palette.palPalEntry[i].peRed, reds[i]) << i;
    // The shifts match the descriptor: red sits in bits 0 to 2 of the index, green in 3 to 5, blue
    // in 6 and 7, so green level 2 is entry 16.
    EXPECT_EQ(palette.palPalEntry[i << 3].peGreen, reds[i]) << i;
  }
  const std::vector<int> blues = {0, 85, 170, 255};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(palette.palPalEntry[i << 6].peBlue, blues[i]) << i;
  EXPECT_EQ(palette.palPalEntry[255].peFlags, 0);
}

// A display with a fixed list of modes that records every change asked of it.
class FakeDisplay : public IDisplayModes {
 public:
  explicit FakeDisplay(std::vector<TDevMode> modes) : modes_(std::move(modes)) {}
  // Past the end the caller's mode stays untouched, so it still holds the last listed one.
  bool EnumMode(uint32_t index, TDevMode& mode) override {
    if (index >= modes_.size()) return false;
    mode = modes_[index];
    return true;
  }
  // Records the request before judging it, so refused attempts count too. Only properties flagged
  // in Fields are compared: a request for 16 bits alone succeeds if some listed mode has 16 bits,
  // whatever its size.
  int32_t ChangeMode(const TDevMode& mode, uint32_t flags) override {
    changes.push_back({mode, flags});
    for (const auto& m : modes_) {
      const bool bits = !(mode.Fields & DM_BITSPERPEL) || m.BitsPerPel == mode.BitsPerPel;
      const bool size =
          !(mode.Fields & DM_PELSWIDTH) || (m.PelsWidth == mode.PelsWidth && m.PelsHeight == mode.PelsHeight);
      if (bits && size) return DISP_CHANGE_SUCCESSFUL;
    }
    return DISP_CHANGE_BADMODE;
  }
  void RestoreDesktopMode() override { ++restores; }

  std::vector<std::pair<TDevMode, uint32_t>> changes;
  int restores = 0;

 private:
  std::vector<TDevMode> modes_;
};

TDevMode Mode(uint32_t w, uint32_t h, uint32_t bits) {
  return {bits, w, h, 60, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT};
}

TEST(DisplayModeTest, ListedModeIsTakenWithoutTemplate) {
  FakeDisplay display({Mode(640, 480, 32), Mode(800, 600, 16), Mode(1024, 768, 16)});
  SetDisplayMode(800, 600, 16, display);
  ASSERT_EQ(display.changes.size(), 1u);
  EXPECT_EQ(display.changes[0].first.PelsWidth, 800u);
  EXPECT_EQ(display.changes[0].first.DisplayFrequency, 60u);  // the listed record itself
  EXPECT_EQ(display.changes[0].second, CDS_FULLSCREEN);
}

TEST(DisplayModeTest, UnlistedModeTriesTheTemplateThenDepthThenSize) {
  FakeDisplay display({Mode(1024, 768, 24)});
  SetDisplayMode(640, 480, 16, display);
  // The last listed mode is compared once more after the list ends; then the
  // three-field template, the depth alone, and stop at that first failure.
  ASSERT_EQ(display.changes.size(), 2u);
  EXPECT_EQ(display.changes[0].first.Fields, DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT);
  EXPECT_EQ(display.changes[1].first.Fields, DM_BITSPERPEL);
  EXPECT_EQ(display.changes[1].first.BitsPerPel, 16u);
}

TEST(DisplayModeTest, DepthChangeThatSucceedsGoesOnToTheSize) {
  FakeDisplay display({Mode(1024, 768, 16)});
  SetDisplayMode(640, 480, 16, display);
  // The full template is refused, depth 16 matches the listed mode, and the size alone is then
  // tried: three requests.
  ASSERT_EQ(display.changes.size(), 3u);
  EXPECT_EQ(display.changes[2].first.Fields, DM_PELSWIDTH | DM_PELSHEIGHT);
}

TEST(DisplayModeTest, ZeroModeReturnsToTheDesktop) {
  FakeDisplay display({Mode(640, 480, 16)});
  SetDisplayMode(0, 0, 0, display);
  EXPECT_TRUE(display.changes.empty());
  EXPECT_EQ(display.restores, 1);
}

TEST(DisplayModeTest, FreeingAContextlessFullscreenObjectRestoresTheDisplay) {
  FakeDisplay display({Mode(640, 480, 16)});
  TWindow window(nullptr);
  {
    // The inner block destroys gl while the window and display it points to still exist; restores
    // is read only afterwards.
    TOpenGL gl(&window);
    gl.DisplayModes = &display;
    EXPECT_EQ(gl.Width, 640);
    EXPECT_EQ(gl.Height, 480);
    gl.SetFullscreen(true);
    EXPECT_EQ(window.BorderStyle(), TBorderStyle::None);
    EXPECT_EQ(window.WindowState(), TWindowState::Maximized);
    EXPECT_EQ(window.Left(), 0);
    EXPECT_EQ(window.Top(), 0);
  }
  EXPECT_EQ(display.restores, 1);
}

class GLContextTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    ASSERT_TRUE(Application().Initialize(&error)) << error;
  }
};

TEST_F(GLContextTest, CreateContextMakesACurrentContextAndResetsTheSettings) {
  TWindow window(nullptr);
  window.SetClientSize(64, 48);
  TOpenGL gl(&window);
  // Both are moved off their defaults, or the checks after CreateContext would pass without any
  // reset.
  DoubleBuffer = false;
  ColorIndex = true;
  gl.CreateContext();
  EXPECT_TRUE(DoubleBuffer);
  EXPECT_FALSE(ColorIndex);
  ASSERT_NE(gl.RC, nullptr);
  EXPECT_EQ(gl.Palette, nullptr);  // true colour needs none
  ASSERT_NE(glGetString(GL_RENDERER), nullptr);
  GLint depth = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  // The request asks for 16 bits, but a driver may choose a deeper format such as 24.
  EXPECT_GE(depth, 16);
  glClearColor(0, 1, 0, 1);
  gl.Clear();
  unsigned char pixel[4] = {};
  // Read before Swap, because a back buffer's content is undefined after it.
  glReadPixels(1, 1, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  EXPECT_EQ(pixel[1], 255);
  glClearColor(0, 0, 0, 0);
  gl.Swap();
}

}  // namespace
}  // namespace halvane::test
