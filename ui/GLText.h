// The bitmap font and the 2D overlay: TGLFont draws text from a 16 x 16 glyph
// grid in one TGA (each glyph also compiled into a display list) and fades its own alpha, which the
// console uses as its shown state; SetOrtho2D and DrawTexturedQuad set up and
// fill the overlay. Used by the main window and the console.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "math/BaseMath.h"
#include "math/BaseTypes.h"
#include "ui/GLTexture.h"

namespace halvane {

// Overlay metrics in pixels. The main window sets the screen size from the
// chosen video mode before it makes the font; the font's constructor sets the
// glyph size from it (CharHeight is the height before the vertical scale of 2).
inline int ScreenWidth = 640;
inline int ScreenHeight = 480;
inline int CharWidth = 16;
inline int CharHeight = 24;

class TGLFont {
 public:
  // Loads the glyph image with the TGA loader whatever the extension; raises
  // "Could not load font texture" when it cannot. Needs the GL context.
  explicit TGLFont(const std::string& fileName);
  virtual ~TGLFont();  // frees the texture, then the display lists
  TGLFont(const TGLFont&) = delete;
  TGLFont& operator=(const TGLFont&) = delete;

  // Draws text (up to its first zero byte) from (x, y) in pixels, or in
  // character cells when GridMode is set, in glyph set charSet (0 or 1; any
  // higher value is 1). Runs one fade step when one is due. Leaves blending
  // on, the font texture bound and the current colour opaque white.
  void Print(int x, int y, unsigned charSet, std::string_view text);

  // 0 fades out, 1 fades in, any other mode stops fading.
  void SetFade(uint8_t mode) {
    FadeMode = mode;
    FadeDone = false;
  }

  // True when FadeInterval milliseconds passed since the previous call
  // (unsigned arithmetic, so a wrapped clock works); every call moves LastTick.
  virtual bool Elapsed(uint32_t now);
  void FadeOutStep();
  void FadeInStep();

  uint8_t Alpha() const { return static_cast<uint8_t>(Colour >> 24); }

  TTexture Texture;
  uint32_t ListBase = 0;  // first of the 256 glyph lists; a list draws its glyph and advances the pen
  double Advance = 14;    // pen advance per glyph in pixels, from the screen width
  TPackedColor Colour = MakePackedColor(127, 127, 127, 127);  // signed bytes for glColor4bv: 127 is full
  bool FadeDone = false;
  uint8_t FadeMode = 0;
  uint32_t FadeInterval = 5;  // milliseconds between fade steps
  uint32_t LastTick = 0;
  bool GridMode = false;
  // The millisecond clock of the fade steps; tests put their own.
  std::function<uint32_t()> Clock = GetTickCountClock;

 private:
  static uint32_t GetTickCountClock();
};

// Viewport and projection for the overlay: x to the right and y downward in
// pixels from the top-left corner; the model-view matrix is reset.
void SetOrtho2D(int width, int height);

// A width x height rectangle from the overlay origin showing the bound
// texture upright.
void DrawTexturedQuad(int width, int height);

}  // namespace halvane
