// Fixtures of the console tests: a console on a 640 x 480 screen with the
// test glyph grid as its font, and one at 320 x 240 drawn into the test
// context, whose rows can be read back glyph by glyph.
#pragma once

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/GLTestContext.h"
#include "tests/ui/ImageFiles.h"
#include "ui/GLConsole.h"

namespace halvane::test {

using TLines = std::vector<std::string>;

class GLConsoleTest : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    ScreenWidth = 640;
    ScreenHeight = 480;
    font_ = std::make_unique<TGLFont>(WriteFile(TempDir(), "font.TGA", MakeFontTGA()));
    font_->GridMode = true;
    console_ = std::make_unique<TConsole>(*font_);
  }
  void TearDown() override {
    console_.reset();
    font_.reset();
    ScreenWidth = 640;
    ScreenHeight = 480;
  }
  TLines Lines() const { return {console_->Lines.begin(), console_->Lines.end()}; }
  // The lines written after the banner.
  TLines Added() const {
    const TLines all = Lines();
    return {all.begin() + 9, all.end()};
  }
  const std::string& Last() const { return console_->Lines[console_->Lines.Count() - 1]; }
  void Type(std::string_view keys) {
    for (char c : keys) console_->KeyPress(static_cast<uint8_t>(c));
  }

  std::unique_ptr<TGLFont> font_;
  std::unique_ptr<TConsole> console_;
};

class ConsoleDrawTest : public GLConsoleTest {
 protected:
  // At 320 x 240 the glyphs are 8 x 16 pixels on screen, so the ten rows
  // fit in the 256-pixel test context.
  void SetUp() override {
    GLConsoleTest::SetUp();
    console_.reset();
    font_.reset();
    ScreenWidth = 320;
    ScreenHeight = 240;
    font_ = std::make_unique<TGLFont>(WriteFile(TempDir(), "font.TGA", MakeFontTGA()));
    font_->GridMode = true;
    console_ = std::make_unique<TConsole>(*font_);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    SetOrtho2D(256, 256);
    glClearColor(0, 40 / 255.0f, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  void TearDown() override {
    ResetDrawState();
    GLConsoleTest::TearDown();
  }
  static std::vector<uint8_t> At(int x, int y) { return ReadPixel(x, 255 - y); }
  // The glyph in the middle of the first cell of row i.
  static int GlyphAtRow(int row) {
    const auto pixel = At(2, row * 16 + 2);
    return pixel[3] == 255 ? pixel[0] : -1;
  }
};

}  // namespace halvane::test
